import { invokeCommand } from '../../shared/backend';
import { pngDataUrl } from '../../shared/icon-cache';

export interface PreviewImage {
  source: string;
  width: number;
  height: number;
}

// The image types the backend makes thumbnails of and the page can show.
const PREVIEW_TYPES = new Set(['png', 'jpg', 'jpeg', 'gif', 'bmp', 'ico', 'webp', 'svg']);

export function hasPreview(name: string): boolean {
  const dot = name.lastIndexOf('.');
  return dot >= 0 && PREVIEW_TYPES.has(name.slice(dot + 1).toLowerCase());
}

// The most recent previews asked for, the oldest dropped first: a preview is
// up to 256 px a side, kept as base64, so the cache stays small.
export const PREVIEW_CACHE_LIMIT = 48;
const previews = new Map<string, Promise<PreviewImage | null>>();

export function clearPreviewCache(): void {
  previews.clear();
}

// The preview of the image at `path`, or null when the backend has none. A
// failed call is logged and not kept, so a later hover asks again.
export function loadPreview(path: string): Promise<PreviewImage | null> {
  const known = previews.get(path);
  if (known !== undefined) {
    previews.delete(path);
    previews.set(path, known);
    return known;
  }
  const loading = invokeCommand('get_thumbnail', { path })
    .then((thumbnail) =>
      thumbnail && typeof thumbnail.png === 'string' && thumbnail.png !== ''
        ? { source: pngDataUrl(thumbnail), width: thumbnail.width, height: thumbnail.height }
        : null,
    )
    .catch((error: unknown) => {
      console.warn(`Failed to load the preview of ${path}`, error);
      if (previews.get(path) === loading) previews.delete(path);
      return null;
    });
  previews.set(path, loading);
  for (const oldest of previews.keys()) {
    if (previews.size <= PREVIEW_CACHE_LIMIT) break;
    previews.delete(oldest);
  }
  return loading;
}
