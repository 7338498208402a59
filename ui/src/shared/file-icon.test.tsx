import { act, render, screen } from '@testing-library/react';
import { vi } from 'vitest';
import { fakeShell } from '../test/fake-shell';
import { FakeIntersectionObserver } from '../test/fake-intersection-observer';
import { FileIcon } from './file-icon';
import { fallbackIconFor, iconCache } from './icon-cache';

describe('fallbackIconFor', () => {
  it.each([
    ['report', false, '/file.svg'],
    ['Photo.JPG', false, '/png.svg'],
    ['scan.pdf', false, '/pdf.svg'],
    ['a.b.webp', false, '/png.svg'],
    ['backup.tar.gz', false, '/archive.svg'],
    ['setup.Msi', false, '/configure.svg'],
    ['notes.txt', false, '/file.svg'],
    ['pdf', false, '/pdf.svg'], // no dot: the whole name is the extension
    ['trailing.', false, '/file.svg'],
    ['toString', false, '/file.svg'],
    ['Photos.jpg', true, '/folder.svg'],
  ])('%s (folder: %s) -> %s', (name, isFolder, icon) => {
    expect(fallbackIconFor(name, isFolder)).toBe(icon);
  });
});

// A 1 x 1 PNG as the backend sends it.
const ICON = { width: 1, height: 1, png: 'iVBORw0KGgoRED==' };
const ICON_URL = 'data:image/png;base64,iVBORw0KGgoRED==';

const iconSources = () => screen.getAllByAltText('icon').map((img) => img.getAttribute('src'));
const scrollIntoView = () => act(async () => FakeIntersectionObserver.scrollIntoView());

describe('FileIcon', () => {
  beforeEach(() => {
    iconCache.clear();
    vi.restoreAllMocks();
  });

  it('shows the fallback at once and fetches the system icon only when near the view', async () => {
    fakeShell.respond('get_system_icon', () => ICON);
    render(<FileIcon path="/data/a.pdf" isFolder={false} fallbackName="a.pdf" />);
    expect(iconSources()).toEqual(['/pdf.svg']);
    expect(fakeShell.callsOf('get_system_icon')).toHaveLength(0);

    await scrollIntoView();
    expect(fakeShell.callsOf('get_system_icon').map((c) => c.args)).toEqual([{ path: '/data/a.pdf' }]);
    expect(iconSources()).toEqual([ICON_URL]);
    expect(FakeIntersectionObserver.watchedCount()).toBe(0);
  });

  it('shares one cache entry between lists: a second icon of the same path makes no call', async () => {
    fakeShell.respond('get_system_icon', () => ICON);
    const first = render(<FileIcon path="/data/x.bin" isFolder={false} fallbackName="x.bin" className="small" />);
    await scrollIntoView();
    first.unmount();

    render(<FileIcon path="/data/x.bin" isFolder={false} fallbackName="x.bin" className="large" />);
    await scrollIntoView();
    expect(fakeShell.callsOf('get_system_icon')).toHaveLength(1);
    expect(iconSources()).toEqual([ICON_URL]);
  });

  it.each([
    ['answers null', () => null, false],
    ['fails', () => Promise.reject('no icon'), true],
    ['answers a picture that is not base64', () => ({ width: 2, height: 2, png: '<svg onload=x>' }), true],
  ])('keeps the fallback when the backend %s', async (_case, answer, warns) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    fakeShell.respond('get_system_icon', answer);
    render(<FileIcon path="/data/report" isFolder={false} fallbackName="report" />);
    await scrollIntoView();
    expect(iconSources()).toEqual(['/file.svg']);
    expect(iconCache.get('/data/report')).toBe('/file.svg');
    expect(warn).toHaveBeenCalledTimes(warns ? 1 : 0);
    if (warns) expect(warn.mock.calls[0]?.[0]).toBe('Failed to load native icon for /data/report');
  });

  it('caches the fallback by name, without a call, for an item without a path', async () => {
    render(<FileIcon path="" isFolder fallbackName="Music" />);
    await scrollIntoView();
    expect(fakeShell.callsOf('get_system_icon')).toHaveLength(0);
    expect(iconCache.get('Music')).toBe('/folder.svg');
  });

  it('drops a picture that arrives after the icon went away, but caches a late failure', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const view = render(
      <>
        <FileIcon path="/late/ok.png" isFolder={false} fallbackName="ok.png" />
        <FileIcon path="/late/bad.png" isFolder={false} fallbackName="bad.png" />
      </>,
    );
    await scrollIntoView();
    const [ok, bad] = fakeShell.pendingCalls('get_system_icon');
    view.unmount();
    await act(async () => {
      ok?.resolve(ICON);
      bad?.reject('gone');
    });
    expect(iconCache.has('/late/ok.png')).toBe(false);
    expect(iconCache.get('/late/bad.png')).toBe('/png.svg');
  });

  it("does not show an old path's answer after the row switched to another path", async () => {
    const view = render(<FileIcon path="/old.doc" isFolder={false} fallbackName="old.doc" />);
    await scrollIntoView();
    view.rerender(<FileIcon path="/new.zip" isFolder={false} fallbackName="new.zip" />);
    expect(iconSources()).toEqual(['/archive.svg']);
    await act(async () => fakeShell.pendingCalls('get_system_icon')[0]?.resolve(ICON));
    expect(iconSources()).toEqual(['/archive.svg']);
    expect(iconCache.has('/old.doc')).toBe(false);
  });

  it('lets two icons that start together both ask, and keeps the first answer', async () => {
    render(
      <>
        <FileIcon path="/same" isFolder={false} fallbackName="same" />
        <FileIcon path="/same" isFolder={false} fallbackName="same" />
      </>,
    );
    await scrollIntoView();
    const [first, second] = fakeShell.pendingCalls('get_system_icon');
    expect(second).toBeDefined();
    await act(async () => first?.resolve(null));
    await act(async () => second?.resolve(ICON));
    expect(iconCache.get('/same')).toBe('/file.svg');
    expect(iconSources()).toEqual(['/file.svg', '/file.svg']);
  });
});
