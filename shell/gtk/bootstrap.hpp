/*
 * Holds the JavaScript side of the bridge between a page and the app. Each call gets a number and
 * is posted as JSON with its kind, name and arguments; the reply is JSON text too, whose ok field
 * decides whether the promise resolves with value or rejects with error. Events arrive through
 * dispatch, which picks the listeners by the envelope's event name.
 */
#pragma once
// The script the shell injects at the start of every page: the one doorway
// from the page to the native side (window.__shell), which shell/js wraps
// with types. It posts JSON text through the "shell" message handler, long
// argument strings beside it, and receives event envelopes through dispatch().

#include <string_view>

namespace shell::gtk {

// The script spells this name out as messageHandlers.shell, so both have to change together.
inline constexpr std::string_view message_handler_name = "shell";

// Only strings directly in the arguments object move to texts; each leaves null under its key,
// where the receiver has to put it back. The first listener of an event sends event:listen and the
// last to leave sends event:unlisten. dispatch walks a copy of the set, so a handler may remove
// itself, and one that throws does not stop the others.
inline constexpr std::string_view bootstrap_script = R"js((() => {
  if (window.__shell) return;
  const handler = window.webkit.messageHandlers.shell;
  const listeners = new Map();
  let nextId = 1;
  // Argument strings this long go beside the JSON, not inside it.
  const longText = 1 << 16;
  const post = (kind, name, args) => {
    const id = nextId++;
    let plain = args === undefined ? {} : args;
    let texts = null;
    if (plain !== null && typeof plain === 'object' && !Array.isArray(plain)) {
      for (const [key, value] of Object.entries(plain)) {
        if (typeof value !== 'string' || value.length < longText) continue;
        if (texts === null) {
          texts = {};
          plain = { ...plain };
        }
        texts[key] = value;
        plain[key] = null;
      }
    }
    const text = JSON.stringify({ kind, id, name, args: plain });
    const result = handler.postMessage(texts === null ? text : { message: text, texts }).then((reply) => {
      const answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
    return { id, result };
  };
  const call = (operation, args) => post('service', operation, args).result;
  const shell = {
    invoke: (name, args) => post('invoke', name, args),
    call,
    async listen(event, handle) {
      let set = listeners.get(event);
      const first = !set;
      if (first) {
        set = new Set();
        listeners.set(event, set);
      }
      // In place before the native side starts sending: the first events
      // may run here before the answer to event:listen does.
      const entry = { handle };
      set.add(entry);
      const forget = () => {
        if (!set.delete(entry) || set.size > 0 || listeners.get(event) !== set) return false;
        listeners.delete(event);
        return true;
      };
      if (first) {
        try {
          await call('event:listen', { event });
        } catch (error) {
          forget();
          throw error;
        }
      }
      return () => {
        if (forget()) call('event:unlisten', { event }).catch(() => {});
      };
    },
    dispatch(envelope) {
      const set = listeners.get(envelope.event);
      if (!set) return;
      for (const entry of Array.from(set)) {
        try {
          entry.handle(envelope);
        } catch (error) {
          console.error(error);
        }
      }
    },
  };
  Object.defineProperty(window, '__shell', { value: Object.freeze(shell) });
})();
)js";

}  // namespace shell::gtk
