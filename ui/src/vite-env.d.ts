/// <reference types="vite/client" />

/** The application's version, fixed at build time (e.g. "0.1.0"). */
declare const __APP_VERSION__: string;
