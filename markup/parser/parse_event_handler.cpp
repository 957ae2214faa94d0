/*
 * Gives the markup parser a receiver whose callbacks do nothing, so that a caller without a
 * handler still has one valid shared object that can be passed around and recognised.
 */
#include "markup/parser/parse_event_handler.h"

ParseEventHandler::~ParseEventHandler() = default;

void ParseEventHandler::StartElement(const char*, const char*, const char*, const ParseAttributes&) {}
void ParseEventHandler::EndElement(const char*, const char*, const char*) {}
void ParseEventHandler::Characters(const char*, std::size_t) {}

ParseEventHandler& ParseEventHandler::GetNullHandler() {
  static ParseEventHandler handler;  // thread-safe first use; destroyed at exit
  return handler;
}

bool ParseEventHandler::IsMissing(const ParseEventHandler* handler) {
  return handler == nullptr || handler == &GetNullHandler();
}
