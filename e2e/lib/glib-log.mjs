// GLib criticals and warnings in what the application printed. GLib writes
// them as "(prog:pid): Domain-CRITICAL **: time: text" (or "** (prog:pid):
// WARNING **: ..." for the default domain), from any library that logs
// through GLib: GLib, GObject, GTK, GDK, WebKit, the application itself.

const PROBLEM = /\b(?:CRITICAL|WARNING|ERROR) \*\*/;

// Messages printed by a library bug outside the application, each with where
// it is tracked. Matched exactly; add one only with its reason and link.
export const knownLibraryMessages = [];

// The lines of `log` that report a GLib critical or warning, in order.
export function glibProblems(log, known = knownLibraryMessages) {
  return log
    .split('\n')
    .filter((line) => PROBLEM.test(line))
    .filter((line) => !known.some((pattern) => pattern.test(line)));
}

// Throws when `log` holds any: a test whose application printed one fails.
export function assertNoGlibProblems(log, what = 'the application') {
  const problems = glibProblems(log);
  if (problems.length > 0) {
    throw new Error(`${what} printed ${problems.length} GLib critical(s) or warning(s):\n${problems.join('\n')}`);
  }
}
