import { invokeCommand } from './backend';

export interface IconImage {
  width: number;
  height: number;
  rgba: number[];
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

export function rgbaToPngDataUrl(icon: IconImage): string {
  const canvas = document.createElement('canvas');
  canvas.width = icon.width;
  canvas.height = icon.height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no 2-D canvas');
  const image = context.createImageData(icon.width, icon.height);
  if (icon.rgba.length !== image.data.length) {
    throw new Error(`icon has ${icon.rgba.length} bytes for ${icon.width}x${icon.height}`);
  }
  image.data.set(icon.rgba);
  context.putImageData(image, 0, 0);
  return canvas.toDataURL('image/png');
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
    if (icon && Array.isArray(icon.rgba) && icon.rgba.length > 0) {
      if (!isWanted()) return null;
      const picture = rgbaToPngDataUrl(icon);
      remember(key, picture);
      return iconCache.get(key) ?? picture;
    }
  } catch (error) {
    console.warn(`Failed to load native icon for ${request.path}`, error);
  }
  remember(key, fallback);
  return isWanted() ? (iconCache.get(key) ?? fallback) : null;
}
