import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

const shellModule = fileURLToPath(new URL('../shell/js/src/index.ts', import.meta.url));

export default defineConfig({
  plugins: [react()],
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
