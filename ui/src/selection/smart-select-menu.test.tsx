import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { dialog } from '../test/fake-shell';
import { SmartSelectMenu } from './smart-select-menu';

const openMenu = () => fireEvent.click(screen.getByRole('button', { name: /Smart Select/ }));

describe('SmartSelectMenu', () => {
  it('chooses a rule, ticks the one in force, and takes a folder from the folder dialog', async () => {
    const onChoose = vi.fn();
    const { rerender } = render(<SmartSelectMenu rule={{ keep: 'first', insideFolder: null }} onChoose={onChoose} />);
    openMenu();
    expect(screen.getByRole('menuitem', { name: /Keep First Listed/ })).toHaveTextContent('✓');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Keep Newest' }));
    expect(onChoose).toHaveBeenLastCalledWith({ keep: 'newest', insideFolder: null });

    rerender(<SmartSelectMenu rule={{ keep: 'newest', insideFolder: null }} onChoose={onChoose} />);
    // A cancelled dialog changes nothing; a folder keeps the rule before it as the fallback.
    for (const answer of [null, '/home/me/site']) {
      dialog.open.mockResolvedValueOnce(answer);
      openMenu();
      fireEvent.click(screen.getByRole('menuitem', { name: 'Keep Inside Folder...' }));
      await act(async () => {});
    }
    expect(dialog.open).toHaveBeenCalledWith(expect.objectContaining({ directory: true, multiple: false }));
    expect(onChoose).toHaveBeenCalledTimes(2);
    expect(onChoose).toHaveBeenLastCalledWith({ keep: 'newest', insideFolder: '/home/me/site' });

    rerender(<SmartSelectMenu rule={{ keep: 'newest', insideFolder: '/home/me/site' }} onChoose={onChoose} />);
    openMenu();
    expect(screen.getByRole('menuitem', { name: /Keep Inside Folder/ })).toHaveTextContent('/home/me/site ✓');
    expect(screen.getByRole('menuitem', { name: 'Keep Newest' })).not.toHaveTextContent('✓');
  });
});
