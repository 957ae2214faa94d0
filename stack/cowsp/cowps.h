// The stack object of the connection-oriented gateway mode: a Stack on top
// of the WSP -> WTP -> WDP -> UDP socket chain, turning session indications
// into the client's callbacks 0 to 3.
#pragma once

#include <atomic>
#include <new>

#include "stack/core/stack_objects.h"
#include "stack/cowsp/wsp.h"

class COWPS : public Stack, public WSP {
 public:
  COWPS(std::uint32_t client, WpsHandle* handle);
  ~COWPS() override;
  // Closing the handle from inside one of this object's callbacks cannot wait
  // for the object's own threads: the object is then ended by its listen
  // thread once the callback has returned, or, for a callback raised inside
  // one of the client's own calls, by that call once it is done.
  void operator delete(COWPS* self, std::destroying_delete_t);

  int Bind(const char* ip, std::uint16_t port) override;
  IntSession* Connect(const char* ga, std::uint16_t gp, const char* sessionHeaders) override;
  int Disconnect(IntSession* session) override;
  unsigned Get(IntSession* session, const char* uri, const char* headers, hreq* request,
               bool holdsPassword) override;
  unsigned Post(IntSession* session, const char* uri, const void* data, std::uint32_t size, const char* contentType,
                const char* headers, hreq* request, bool holdsPassword) override;
  int Abort(hreq request) override;
  unsigned GetPrm(int layer, int prmId, std::uint32_t* value) override;
  unsigned SetPrm(int layer, int prmId, std::uint32_t value) override;
  unsigned GetPrmPtr(int layer, int prmId, void* pointer, std::uint32_t* size) override;
  unsigned SetPrmPtr(int layer, int prmId, const void* pointer, std::uint32_t size) override;
  int RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous) override;

  void WtpPduNotification(const PeerAddress& peer, std::uint16_t tid, std::uint8_t psn, std::int32_t length,
                          std::int32_t flags) override;
  void SDisconnectInd(const PeerAddress& peer, std::uint8_t reason) override;
  void SRedirectInd(const PeerAddress& peer, const WspRedirect& redirect) override;
  void SDisconnectIndRefusedResume(const PeerAddress& peer, const std::string& headers,
                                   const std::vector<std::uint8_t>& data) override;
  void SReplyToConnect(const PeerAddress& peer, std::uint8_t status, const std::string& headers,
                       const std::vector<std::uint8_t>& data) override;
  void SSuspendInd(const PeerAddress& peer, std::uint8_t reason) override;
  void SPushInd(bool confirmed, const PeerAddress& peer, std::uint16_t tid, const WspHeaderText& headers,
                const std::vector<std::uint8_t>& data) override;
  void SMethodAbortInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason) override;
  void SPushAbortInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason) override;
  void SMethodResultInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t status, const WspHeaderText& headers,
                        const std::vector<std::uint8_t>& data) override;
  void SConnectCnf(const PeerAddress& peer) override;
  void SResumeCnf(const PeerAddress& peer, const std::string& headers, const std::vector<std::uint8_t>& data) override;
  void SMethodInvokeCnf(const PeerAddress& peer, std::uint16_t tid) override;

 protected:
  void Dispose() override;

 private:
  // An operation the client called, marked on its thread for as long as it
  // runs: the trace hook is raised inside it, and a close from there leaves
  // the object to the end of the operation.
  class ClientCall {
   public:
    explicit ClientCall(COWPS* self);
    ~ClientCall();
    ClientCall(const ClientCall&) = delete;
    ClientCall& operator=(const ClientCall&) = delete;

   private:
    friend class COWPS;
    COWPS* m_self;
    ClientCall* m_outer;
  };

  IntSession* OwnSession();
  unsigned StartMethod(IntSession* session, std::uint8_t method, const char* uri, const void* data,
                       std::uint32_t size, const char* contentType, const char* headers, hreq* request,
                       bool holdsPassword);
  // Finds the request of a transaction and takes it out of the registry in one
  // step, claiming its one result; null when another end came first.
  hreq TakeRequest(std::uint16_t tid);
  void RaiseSessionEvent(std::int32_t event, const char* text, std::int32_t value);
  // What closing does at once when the object itself must wait: the session
  // goes, and no callback reaches the client any more.
  void Forget();
  void CloseFromOwnThread();
  bool InClientCall() const;

  static thread_local ClientCall* s_innermostCall;
  std::atomic<bool> m_closing{false};
  bool m_endAfterCall = false;  // closed inside one of the client's calls
};
