// The front-end's lint rules: TypeScript, the rules of hooks, accessibility,
// and the folder boundaries. ui/eslint.config.js loads this file, so paths
// below are relative to ui/.
import js from '@eslint/js';
import importPlugin from 'eslint-plugin-import';
import jsxA11y from 'eslint-plugin-jsx-a11y';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';
import globals from 'globals';

// Each feature folder under src/. A feature uses shared/ and nothing of
// another feature; only app/ puts features together.
const FEATURES = [
  'actions',
  'dialogs',
  'export',
  'scan',
  'selection',
  'screens/analysis',
  'screens/filter',
  'screens/import',
];

const featureBoundaries = FEATURES.map((feature) => ({
  target: `./src/${feature}`,
  from: './src',
  except: [`./${feature}`, './shared', './test'],
  message: 'A feature does not import another feature; move the common piece to shared/ or compose them in app/.',
}));

const sharedBoundary = {
  target: './src/shared',
  from: './src',
  except: ['./shared', './test'],
  message: 'shared/ is below every feature and imports none of them.',
};

const testBoundary = {
  target: './src/test',
  from: './src',
  except: ['./test', './shared'],
  message: 'The test helpers build on shared/ only.',
};

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/', 'lint/node_modules/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { import: importPlugin },
    settings: {
      'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js'] } },
    },
    rules: {
      'import/no-restricted-paths': ['error', { zones: [...featureBoundaries, sharedBoundary, testBoundary] }],
    },
  },
  {
    // Backend calls go through the typed names of shared/backend.ts.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/shared/backend.ts', 'src/test/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: [
            {
              name: '@shell',
              importNames: ['invoke', 'invokeWithId', 'listen'],
              message: 'Call the backend through invokeCommand / listenEvent of shared/backend.',
            },
          ],
        },
      ],
    },
  },
  { ...reactHooks.configs.flat.recommended, files: ['src/**/*.{ts,tsx}'] },
  { ...jsxA11y.flatConfigs.recommended, files: ['src/**/*.tsx'] },
  {
    files: ['src/**/*.{ts,tsx}'],
    rules: {
      // A leading underscore marks a parameter a signature needs but the body does not.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
      // A missing dependency is a stale value at run time, not a style point.
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  {
    files: ['*.{js,ts}', 'lint/**/*.{js,mjs,cjs}'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['**/*.cjs'],
    languageOptions: { sourceType: 'commonjs' },
    rules: { '@typescript-eslint/no-require-imports': 'off' },
  },
);
