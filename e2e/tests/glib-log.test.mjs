// The harness's check of the application's output: every GLib critical or
// warning fails the test whose application printed it; other output does not.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { assertNoGlibProblems, glibProblems } from '../lib/glib-log.mjs';

const sample = [
  '(com.corvane.twinsweep:4242): GLib-GObject-CRITICAL **: 11:52:01.123: g_object_unref: assertion \'G_IS_OBJECT (object)\' failed',
  'Listening on port 4444',
  '(twinsweep:4242): Gtk-WARNING **: 11:52:02.001: Negative content width -2',
  '** (WebKitWebProcess:77): CRITICAL **: 11:52:03.500: something went wrong',
  '(twinsweep:4242): GLib-CRITICAL **: 11:52:04.000: g_source_remove: assertion \'tag > 0\' failed',
  '(twinsweep:4242): Gdk-WARNING **: 11:52:05.000: XID collision',
  '(twinsweep:4242): Gtk-Message: 11:52:06.000: Failed to load module "canberra-gtk-module"',
  'failed to run the application: cannot open a display',
  'WARNING: not a GLib line',
].join('\n');

test('every GLib critical and warning is found, from any domain, and nothing else', () => {
  assert.deepEqual(
    glibProblems(sample).map((line) => line.match(/([\w-]*(?:CRITICAL|WARNING)) \*\*/)[1]),
    ['GLib-GObject-CRITICAL', 'Gtk-WARNING', 'CRITICAL', 'GLib-CRITICAL', 'Gdk-WARNING'],
  );
  assert.throws(() => assertNoGlibProblems(sample), /printed 5 GLib critical\(s\) or warning\(s\):\n\(com\.corvane/);
  assert.doesNotThrow(() => assertNoGlibProblems('Gtk-Message: fine\nListening on port 4444\n'));
});

test('a known library message is left out only when it matches exactly', () => {
  const known = [/^\(\S+\): Gdk-WARNING \*\*: [\d:.]+: XID collision$/];
  assert.equal(glibProblems(sample, known).length, 4);
  assert.equal(glibProblems('(x:1): Gdk-WARNING **: 1:2:3.4: XID collision, and more', known).length, 1);
});
