// The list file of a store that the programs of the device share
// ("Cookies.lst", "History.lst"): read whole as the store loads, and each
// program's changes saved into it as the others left it. A list that is
// there and cannot be read (another account's, one its user is kept out
// of) is another's to keep: it is left as it is, byte for byte, and the
// store works on without saving.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/sys/wide_string.h"

class StoreList {
 public:
  // `unsaved` names what stays unsaved when a save does not go through
  // ("the cookies of this run").
  explicit StoreList(const char* unsaved) : unsaved_(unsaved) {}

  // Takes `path` as the list and reads its first `limit` bytes (a longer
  // list is not read unless `cut`), after removing what interrupted saves
  // left beside it. False when it was not read: missing, or there and not
  // readable (Unreadable, said on the error output).
  bool Load(const WideString& path, std::string& text, std::uint32_t limit, bool cut);

  // Whether a save that does not go through says so on the error output,
  // or leaves that to a later save of the same changes, which may still
  // write them: a line that said "not saved" of changes that reach the
  // list at the end would be false.
  enum class Unsaved { kSaid, kLeftToALaterSave };

  // Under the list's lock (StoreLock), `merge` is given the first `limit`
  // bytes of the list at `path` ("" when it is missing, or when `cleared`,
  // to start from empty) and answers the text to write, which is committed
  // as CommitChangedFile does. False when the lock was not had or the list
  // could not be written (said as `unsaved` asks, a write that failed once
  // until a save goes through), or it is there and could not be read (said
  // at once); the list Load took is then not tried again.
  bool Save(const WideString& path, bool cleared, std::uint32_t limit,
            const std::function<std::string(const std::string& listed)>& merge, Unsaved unsaved = Unsaved::kSaid);

  // Whether the list Load took is there and could not be read, at the load
  // or at a save since.
  bool Unreadable() const { return unreadable_; }
  // The list Load took ("" before).
  const WideString& Path() const { return path_; }

 private:
  const char* unsaved_;
  WideString path_;
  bool unreadable_ = false;
  // The last save that said its failure could not write the list.
  bool unwritable_ = false;
};
