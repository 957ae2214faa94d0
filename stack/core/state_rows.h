// State tables written as rows, the way protocol state tables read: in a
// state, on an event, when a condition holds, do an action and go to the
// next state. The first matching row of a table is taken.
#pragma once

#include <optional>
#include <span>

// In `state` (any state when none), on `event`, when `condition` holds
// (always when null), do `action` (nothing when null) and go to `next` (stay
// when none). Conditions and actions are members of the machine and take the
// event's context.
template <class Machine, class Context, class State, class Event>
struct StateRow {
  using Condition = bool (Machine::*)(const Context&) const;
  using Action = void (Machine::*)(Context&);

  std::optional<State> state;
  Event event;
  Condition condition;
  Action action;
  std::optional<State> next;
};

// The first row for the state and the event whose condition holds; null when
// the table has none, and the event changes nothing.
template <class Row, class Machine, class Context, class State, class Event>
const Row* FindStateRow(std::span<const Row> rows, const Machine& machine, State state, Event event,
                        const Context& ctx) {
  for (const Row& row : rows) {
    if (row.event != event || (row.state && *row.state != state)) continue;
    if (row.condition == nullptr || (machine.*row.condition)(ctx)) return &row;
  }
  return nullptr;
}
