import { invokeCommand } from './backend';

export interface IconImage {
  width: number;
  height: number;
  // A PNG file in base64.
  png: string;
}

const FALLBACK_BY_EXTENSION: Record<string, string> = {
  pdf: '/pdf.svg',
  png: '/png.svg',
  jpg: '/png.svg',
  jpeg: '/png.svg',
  gif: '/png.svg',
  webp: '/png.svg',
  svg: '/png.svg',
  zip: '/archive.svg',
  rar: '/archive.svg',
  '7z': '/archive.svg',
  tar: '/archive.svg',
  gz: '/archive.svg',
  dmg: '/archive.svg',
  pkg: '/archive.svg',
  exe: '/configure.svg',
  msi: '/configure.svg',
};

export function fallbackIconFor(name: string, isFolder: boolean): string {
  if (isFolder) return '/folder.svg';
  const extension = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  return Object.hasOwn(FALLBACK_BY_EXTENSION, extension) ? FALLBACK_BY_EXTENSION[extension]! : '/file.svg';
}

// One picture per path (or per name when there is no path) for the whole run,
// shared by every list that shows icons. Entries are never replaced, so a
// picture never changes under a row once shown.
export const iconCache = new Map<string, string>();

function remember(key: string, source: string): void {
  if (!iconCache.has(key)) iconCache.set(key, source);
}

const BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

// The backend's PNG as an image source, as it comes: no decoding in the page.
export function pngDataUrl(icon: IconImage): string {
  if (!BASE64.test(icon.png)) throw new Error(`icon of ${icon.width}x${icon.height} is not base64 PNG data`);
  return `data:image/png;base64,${icon.png}`;
}

export interface IconRequest {
  path: string;
  isFolder: boolean;
  fallbackName: string;
}

// Resolves to the picture to show, or null when the asker has gone away
// (`isWanted` false) by the time the answer is there. A late failure still
// caches the fallback; a late picture is dropped.
export async function loadIcon(request: IconRequest, isWanted: () => boolean): Promise<string | null> {
  const key = request.path !== '' ? request.path : request.fallbackName;
  const cached = iconCache.get(key);
  if (cached !== undefined) return cached;

  const fallback = fallbackIconFor(request.fallbackName, request.isFolder);
  if (request.path === '') {
    remember(key, fallback);
    return fallback;
  }
  try {
    const icon = await invokeCommand('get_system_icon', { path: request.path });
    if (icon && typeof icon.png === 'string' && icon.png !== '') {
      if (!isWanted()) return null;
      const picture = pngDataUrl(icon);
      remember(key, picture);
      return iconCache.get(key) ?? picture;
    }
  } catch (error) {
    console.warn(`Failed to load native icon for ${request.path}`, error);
  }
  remember(key, fallback);
  return isWanted() ? (iconCache.get(key) ?? fallback) : null;
}
