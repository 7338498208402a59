// The rules and their plugins live in the lint/ workspace, beside the
// TypeScript release their parser needs.
export { default } from './lint/eslint.config.js';
