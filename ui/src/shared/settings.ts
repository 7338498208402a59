// Addresses, copy and platform texts that the product ships with. They are
// fixed at build time (the version comes from the build); nothing here is
// read from or written to disk.

export const PRODUCT_TITLE = 'Corvane Twinsweep';
export const PRODUCT_NAME = 'Twinsweep';
export const MAKER_NAME = 'Corvane';
export const ABOUT_VERSION_TEXT = `v${__APP_VERSION__}`;

export const PRODUCT_PAGE_URL = 'https://twinsweep.corvane.example/';
export const SUPPORT_EMAIL = 'support@corvane.example';
export const BLOG_URL = 'https://blog.corvane.example/';
export const WEB_SITE_URL = 'https://www.corvane.example/';
export const HELP_CENTER_URL = 'https://help.corvane.example/twinsweep/';

export const MAKER_TAGLINE = 'Software that keeps your files in order';
export const LEGAL_NOTICE = '© 2026 Corvane Software Ltd.';

// Name of the place that removed files go to, as the user's system calls it.
export function recycleBinName(userAgent: string = navigator.userAgent): string {
  return /Windows/i.test(userAgent) ? 'Recycle Bin' : 'Trash';
}

// Protected system folders of the user's system, where reading is often refused.
export function protectedFoldersExample(userAgent: string = navigator.userAgent): string {
  if (/Windows/i.test(userAgent)) return 'C:\\Windows';
  if (/Macintosh|Mac OS X/i.test(userAgent)) return '/System';
  return '/root or /lost+found';
}

export function withoutScheme(url: string): string {
  return url.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '').replace(/\/$/, '');
}
