import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

const shellModule = fileURLToPath(new URL('../shell/js/src/index.ts', import.meta.url));

// The product build passes the project's version; without it (Vitest, a bare
// `npm run build`) package.json's version stands in.
const packageVersion = (
  JSON.parse(readFileSync(new URL('package.json', import.meta.url), 'utf8')) as { version: string }
).version;
const appVersion = process.env.TWINSWEEP_VERSION || packageVersion;

export default defineConfig({
  plugins: [react()],
  define: { __APP_VERSION__: JSON.stringify(appVersion) },
  resolve: {
    alias: { '@shell': shellModule },
  },
  // The shell serves the pages from its own scheme, so every asset path stays relative.
  base: './',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    rollupOptions: {
      input: {
        index: fileURLToPath(new URL('index.html', import.meta.url)),
        splash: fileURLToPath(new URL('splash.html', import.meta.url)),
      },
    },
  },
  // The PDF worker is started as a module worker.
  worker: { format: 'es' },
  server: {
    fs: { allow: ['..'] },
  },
  test: {
    // lint/ holds Node tests of the lint rules, run by `npm run lint`.
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./src/test/setup.ts'],
    css: false,
    // The machine is shared with builds; user-event flows can take seconds under load.
    testTimeout: 20000,
  },
});
