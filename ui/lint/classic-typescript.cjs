// ESLint's TypeScript parser is built on the compiler API of the TypeScript 5
// line, which the TypeScript 7 package that compiles the app no longer exports.
// Preloaded into the lint process (node --require), this makes every
// `typescript` required there the release pinned in this workspace.
const Module = require('node:module');

const classicTypeScript = require.resolve('typescript', { paths: [__dirname] });
const resolveFilename = Module._resolveFilename;

Module._resolveFilename = function (request, ...rest) {
  if (request === 'typescript') return classicTypeScript;
  return resolveFilename.call(this, request, ...rest);
};
