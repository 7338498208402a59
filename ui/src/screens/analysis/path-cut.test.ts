import { describe, expect, it } from 'vitest';
import { cutPath } from './path-cut';

// Room counted in characters.
const room = (characters: number) => (text: string) => text.length <= characters;

describe('cutPath', () => {
  it.each([
    { room: 60, path: '/home/me/archive/doc/2019/scans', cut: '/home/me/archive/doc/2019/scans' },
    // The start and the last folders stay; more of the end than of the start.
    { room: 25, path: '/home/me/archive/doc/2019/scans', cut: '/home/me/…/doc/2019/scans' },
    { room: 18, path: '/home/me/archive/doc/2019/scans', cut: '/home/…/2019/scans' },
    { room: 13, path: '/home/me/archive/doc/2019/scans', cut: '/home/…/scans' },
    { room: 26, path: '/home/me/backup/archive/doc', cut: '/home/…/backup/archive/doc' },
    // Copies in look-alike trees stay apart by their last folders.
    { room: 24, path: '/media/usb/archive/doc/2019', cut: '/media/usb/…/doc/2019' },
    { room: 24, path: '/media/usb/archive/doc/2020', cut: '/media/usb/…/doc/2020' },
    { room: 21, path: 'C:\\Users\\me\\Pictures\\Trips\\Rome', cut: 'C:\\Users\\…\\Trips\\Rome' },
    // Too little room for whole folders: characters go from the middle.
    { room: 9, path: '/home/me/archive/doc/2019/scans', cut: '/ho…scans' },
    { room: 6, path: '/a-very-long-folder-name', cut: '/a…ame' },
    { room: 1, path: '/home/me', cut: '…' },
  ])('cuts $path to $cut in $room characters', ({ room: characters, path, cut }) => {
    const shown = cutPath(path, room(characters));
    expect(shown).toBe(cut);
    expect(shown.length).toBeLessThanOrEqual(characters);
  });
});
