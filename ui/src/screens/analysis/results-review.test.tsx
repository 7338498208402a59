import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { VirtuosoMockContext } from 'react-virtuoso';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeShell } from '../../test/fake-shell';
import { dupFile, dupGroup, groupOf } from '../../test/duplicate-groups';
import type { DuplicateGroup } from '../../shared/scan-records';
import { MarkStore } from '../../shared/selection';
import { AnalysisScreen } from './analysis-screen';
import { orderFiles, orderGroups, type FileOrder, type GroupOrder } from './result-order';
import { clearPreviewCache, loadPreview, PREVIEW_CACHE_LIMIT } from './thumbnail-cache';

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  clearPreviewCache();
});

// Listed by the backend as b (2 files), A (3 files), c (2 files).
const backendOrder = [
  groupOf('1', 'b.txt', 'b2.txt'),
  groupOf('2', 'A.txt', 'A2.txt', 'A3.txt'),
  groupOf('3', 'c.txt', 'c2.txt'),
];
// Paths, sizes and types all disagree with the listed order.
const mixedFiles = dupGroup(
  '4',
  [dupFile('/z/b/x.txt', 10), dupFile('/a/x.png', 30), dupFile('/m/x.gif', 20)],
  'name-only',
);

describe('result order', () => {
  it.each<{ order: GroupOrder; names: string[] }>([
    { order: 'reclaimable', names: ['b.txt', 'A.txt', 'c.txt'] },
    { order: 'name', names: ['A.txt', 'b.txt', 'c.txt'] },
    { order: 'copies', names: ['A.txt', 'b.txt', 'c.txt'] },
  ])('lists groups by $order', ({ order, names }) => {
    expect(orderGroups(backendOrder, order).map((group) => group.group_name)).toEqual(names);
  });

  it('keeps the listed order among equals', () => {
    const pairs = ['p', 'q', 'r'].map((name, index) => groupOf(String(index), `${name}.txt`, `${name}2.txt`));
    expect(orderGroups(pairs, 'copies')).toEqual(pairs);
    const sameName = [dupGroup('8', [dupFile('/b/n')]), dupGroup('9', [dupFile('/a/N')])];
    expect(orderGroups(sameName, 'name')).toEqual(sameName);
  });

  it.each<{ order: FileOrder; paths: string[] }>([
    { order: 'listed', paths: ['/z/b/x.txt', '/a/x.png', '/m/x.gif'] },
    { order: 'path', paths: ['/a/x.png', '/m/x.gif', '/z/b/x.txt'] },
    { order: 'size', paths: ['/a/x.png', '/m/x.gif', '/z/b/x.txt'] },
    { order: 'type', paths: ['/m/x.gif', '/a/x.png', '/z/b/x.txt'] },
  ])('lists the files of a group by $order', ({ order, paths }) => {
    expect(orderFiles(mixedFiles.files, order).map((file) => file.full_path)).toEqual(paths);
  });
});

function renderScreen(groups: DuplicateGroup[], marks = new MarkStore(), onCommandError = vi.fn()) {
  render(
    <VirtuosoMockContext.Provider value={{ viewportHeight: 4000, itemHeight: 100 }}>
      <AnalysisScreen
        scanning={false}
        progress={100}
        duplicateGroups={groups}
        selectedFiles={marks}
        onToggleFile={marks.toggle}
        reclaimableBytes={0}
        scanType="deep"
        onCommandError={onCommandError}
      />
    </VirtuosoMockContext.Provider>,
  );
  return { marks, onCommandError };
}

const cardNames = () => screen.getAllByRole('article').map((card) => card.querySelector('.group-name')?.textContent);
const rowPaths = (card: HTMLElement) =>
  within(card)
    .getAllByRole('checkbox')
    .map((box) => [box.getAttribute('aria-label')!.replace(/^Mark /, ''), (box as HTMLInputElement).checked]);

describe('sorting on the results screen', () => {
  it('reorders groups and files without changing a mark', () => {
    const marks = new MarkStore();
    marks.replace(new Set(['/data/1/b2.txt', '/data/2/A.txt', '/z/b/x.txt']));
    renderScreen([...backendOrder, mixedFiles], marks);
    const version = marks.getVersion();

    fireEvent.click(screen.getByRole('radio', { name: 'Copies' }));
    expect(cardNames()).toEqual(['A.txt', 'x.txt', 'b.txt', 'c.txt']);
    expect(within(screen.getAllByRole('article')[0]!).getByText('1')).toHaveClass('group-position');

    fireEvent.click(screen.getByRole('radio', { name: 'Path' }));
    const mixedCard = screen.getByRole('article', { name: 'Group 2: x.txt' });
    expect(rowPaths(mixedCard)).toEqual([
      ['/a/x.png', false],
      ['/m/x.gif', false],
      ['/z/b/x.txt', true],
    ]);
    expect(rowPaths(screen.getByRole('article', { name: 'Group 1: A.txt' }))).toEqual([
      ['/data/2/A.txt', true],
      ['/data/2/A2.txt', false],
      ['/data/2/A3.txt', false],
    ]);
    expect(marks.getVersion()).toBe(version);
    expect([...marks.files].sort()).toEqual(['/data/1/b2.txt', '/data/2/A.txt', '/z/b/x.txt']);

    fireEvent.click(screen.getByRole('radio', { name: 'Reclaimable Size' }));
    expect(cardNames()).toEqual(['b.txt', 'A.txt', 'c.txt', 'x.txt']);
  });
});

describe('filtering the results', () => {
  const filterBox = () => screen.getByRole('searchbox', { name: 'Filter groups by name or path' });
  const typeFilter = (text: string) => act(() => fireEvent.change(filterBox(), { target: { value: text } }));
  const badges = () => screen.getAllByRole('article').map((card) => card.querySelector('.group-position')?.textContent);
  const hiddenNote = () => screen.queryByRole('status')?.textContent ?? null;

  it.each<{ text: string; names: string[]; positions: string[]; count: string }>([
    // Names and paths alike, in any letter case; groups keep their order and place.
    { text: 'a2', names: ['A.txt'], positions: ['2'], count: '1 of 4' },
    { text: 'C.TXT', names: ['c.txt'], positions: ['3'], count: '1 of 4' },
    { text: '/DATA/', names: ['b.txt', 'A.txt', 'c.txt'], positions: ['1', '2', '3'], count: '3 of 4' },
    { text: 'z/b/', names: ['x.txt'], positions: ['4'], count: '1 of 4' },
    { text: '.txt', names: ['b.txt', 'A.txt', 'c.txt', 'x.txt'], positions: ['1', '2', '3', '4'], count: '4 of 4' },
  ])('lets through the groups with "$text" in a name or path', ({ text, names, positions, count }) => {
    renderScreen([...backendOrder, mixedFiles]);
    typeFilter(text);
    expect(cardNames()).toEqual(names);
    expect(badges()).toEqual(positions);
    expect(screen.getByText(count)).toHaveClass('results-filter-count');
  });

  it('shows every group and no count while empty, and says when nothing matches', () => {
    renderScreen([...backendOrder, mixedFiles]);
    expect(cardNames()).toHaveLength(4);
    expect(filterBox()).toHaveAccessibleDescription('');
    typeFilter('nothing like it');
    expect(screen.queryAllByRole('article')).toEqual([]);
    expect(screen.getByText('No group matches the filter.')).toBeInTheDocument();
    expect(filterBox()).toHaveAccessibleDescription('0 of 4');
    typeFilter('');
    expect(cardNames()).toHaveLength(4);
  });

  it('narrows the view only: marks stay, and the header counts the marked files it hides', () => {
    const marks = new MarkStore();
    marks.replace(new Set(['/data/1/b2.txt', '/data/2/A2.txt', '/data/2/A3.txt']));
    renderScreen([...backendOrder, mixedFiles], marks);
    expect(hiddenNote()).toBeNull();
    typeFilter('b2');
    expect(cardNames()).toEqual(['b.txt']);
    expect(hiddenNote()).toBe('2 marked files are hidden by the filter');
    expect([...marks.files].sort()).toEqual(['/data/1/b2.txt', '/data/2/A2.txt', '/data/2/A3.txt']);

    // A mark changed elsewhere (an automatic marking) moves the figure.
    act(() => marks.replace(new Set(['/data/2/A2.txt'])));
    expect(hiddenNote()).toBe('1 marked file is hidden by the filter');
    // Marks in the groups shown hide nothing.
    fireEvent.click(screen.getByRole('checkbox', { name: 'Mark /data/1/b.txt' }));
    expect(hiddenNote()).toBe('1 marked file is hidden by the filter');
    typeFilter('/data/');
    expect(hiddenNote()).toBeNull();
    expect([...marks.files].sort()).toEqual(['/data/1/b.txt', '/data/2/A2.txt']);
  });
});

describe('looking at a file', () => {
  const pictures = dupGroup('5', [dupFile('/p/pic.png'), dupFile('/q/pic.PNG'), dupFile('/q/notes.txt')]);

  const refused = 'Refused: /p/pic.png is not in the current results list';
  const noHandler = 'No application is registered as handling this file';
  it.each([
    {
      button: 'Open /p/pic.png',
      command: 'open_path' as const,
      error: refused,
      message: `Failed to open pic.png: ${refused}`,
    },
    {
      button: 'Open /p/pic.png',
      command: 'open_path' as const,
      error: new Error(noHandler),
      message: `Failed to open pic.png: ${noHandler}`,
    },
    {
      button: 'Show /p/pic.png in its folder',
      command: 'reveal_path' as const,
      error: refused,
      message: `Failed to show pic.png in its folder: ${refused}`,
    },
  ])(
    '$command from the row, and its refusal in the footer with its reason',
    async ({ button, command, error: failure, message }) => {
      const error = vi.spyOn(console, 'error').mockImplementation(() => {});
      const { onCommandError } = renderScreen([pictures]);
      fakeShell.respond(command, () => null);
      fireEvent.click(screen.getByRole('button', { name: button }));
      expect(fakeShell.callsOf(command).map((call) => call.args)).toEqual([{ path: '/p/pic.png' }]);
      await act(async () => {});
      expect(onCommandError).not.toHaveBeenCalled();

      fakeShell.respond(command, () => Promise.reject(failure));
      fireEvent.click(screen.getByRole('button', { name: button }));
      await act(async () => {});
      expect(onCommandError).toHaveBeenCalledWith(message);
      expect(error).toHaveBeenCalled();
    },
  );

  const rowOf = (path: string) => screen.getByRole('checkbox', { name: `Mark ${path}` });

  it('previews an image row on focus, once per path, and nothing for other files', async () => {
    renderScreen([pictures]);
    fakeShell.respond('get_thumbnail', ({ path } = {}) =>
      path === '/p/pic.png' ? { width: 40, height: 20, png: 'iVBORw0KGgo=' } : null,
    );
    fireEvent.focus(rowOf('/q/notes.txt'));
    expect(fakeShell.callsOf('get_thumbnail')).toHaveLength(0);

    fireEvent.focus(rowOf('/p/pic.png'));
    const picture = await screen.findByRole('img', { name: 'Preview of pic.png' });
    expect(picture).toHaveAttribute('src', 'data:image/png;base64,iVBORw0KGgo=');
    expect(picture).toHaveAttribute('width', '40');
    fireEvent.blur(rowOf('/p/pic.png'));
    expect(screen.queryByRole('img', { name: 'Preview of pic.png' })).toBeNull();

    // A null answer shows nothing.
    fireEvent.focus(rowOf('/q/pic.PNG'));
    await act(async () => {});
    expect(fakeShell.callsOf('get_thumbnail').map((call) => call.args)).toEqual([
      { path: '/p/pic.png' },
      { path: '/q/pic.PNG' },
    ]);
    expect(screen.queryByRole('tooltip')).toBeNull();

    fireEvent.focus(rowOf('/p/pic.png'));
    expect(await screen.findByRole('img', { name: 'Preview of pic.png' })).toBeInTheDocument();
    expect(fakeShell.callsOf('get_thumbnail')).toHaveLength(2);
  });

  it('previews an image row the pointer rests on, and loads nothing for one it passes over', async () => {
    vi.useFakeTimers();
    try {
      renderScreen([pictures]);
      fakeShell.respond('get_thumbnail', () => ({ width: 40, height: 20, png: 'iVBORw0KGgo=' }));
      const passed = rowOf('/q/pic.PNG').closest('.file-row')!;
      fireEvent.mouseEnter(passed);
      act(() => vi.advanceTimersByTime(200));
      fireEvent.mouseLeave(passed);
      act(() => vi.advanceTimersByTime(1000));
      expect(fakeShell.callsOf('get_thumbnail')).toHaveLength(0);

      const rested = rowOf('/p/pic.png').closest('.file-row')!;
      fireEvent.mouseEnter(rested);
      await act(() => vi.advanceTimersByTimeAsync(300));
      expect(fakeShell.callsOf('get_thumbnail').map((call) => call.args)).toEqual([{ path: '/p/pic.png' }]);
      expect(screen.getByRole('img', { name: 'Preview of pic.png' })).toBeInTheDocument();
      fireEvent.mouseLeave(rested);
      expect(screen.queryByRole('tooltip')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps a bounded number of previews and asks again for one dropped or failed', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    fakeShell.respond('get_thumbnail', ({ path } = {}) =>
      path === '/broken.png' ? Promise.reject('read error') : { width: 1, height: 1, png: 'AAAA' },
    );
    const paths = Array.from({ length: PREVIEW_CACHE_LIMIT + 1 }, (_, index) => `/i/${index}.png`);
    for (const path of paths) await loadPreview(path);
    await loadPreview(paths[PREVIEW_CACHE_LIMIT]!);
    expect(fakeShell.callsOf('get_thumbnail')).toHaveLength(PREVIEW_CACHE_LIMIT + 1);
    await loadPreview(paths[0]!);
    expect(fakeShell.callsOf('get_thumbnail')).toHaveLength(PREVIEW_CACHE_LIMIT + 2);

    expect(await loadPreview('/broken.png')).toBeNull();
    expect(await loadPreview('/broken.png')).toBeNull();
    expect(fakeShell.callsOf('get_thumbnail').filter((call) => call.args?.path === '/broken.png')).toHaveLength(2);
    expect(warn).toHaveBeenCalledWith('Failed to load the preview of /broken.png', 'read error');
  });
});
