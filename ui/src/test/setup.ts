import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach, vi } from 'vitest';
import { fakeShell } from './fake-shell';
import { FakeIntersectionObserver } from './fake-intersection-observer';

// Every test runs against the fake shell; a test drives it through `fakeShell`.
vi.mock('@shell', () => import('./fake-shell'));

globalThis.IntersectionObserver = FakeIntersectionObserver;

beforeEach(() => {
  fakeShell.reset();
  FakeIntersectionObserver.reset();
});
afterEach(() => cleanup());
