import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { DropUpMenu, DropUpMenuItem } from './drop-up-menu';

const ENTRIES = ['First', 'Second', 'Third'];

function Host({ onSelect }: { onSelect: (entry: string) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <div>
      <DropUpMenu
        open={open}
        onToggle={() => setOpen((was) => !was)}
        onClose={() => setOpen(false)}
        label="Options"
        buttonClassName="menu-button"
        buttonContent="Options"
      >
        {ENTRIES.map((entry) => (
          <DropUpMenuItem key={entry} label={entry} onSelect={() => onSelect(entry)} />
        ))}
      </DropUpMenu>
      <button type="button">After</button>
    </div>
  );
}

// What the focused control says, its hidden chevron left out.
function focused() {
  const copy = document.activeElement?.cloneNode(true) as HTMLElement | undefined;
  copy?.querySelectorAll('[aria-hidden="true"]').forEach((hidden) => hidden.remove());
  return copy?.textContent;
}

async function focusButton(onSelect = vi.fn()) {
  const user = userEvent.setup();
  render(<Host onSelect={onSelect} />);
  await user.tab();
  expect(focused()).toBe('Options');
  return user;
}

describe('DropUpMenu from the keyboard', () => {
  it.each([
    ['{Enter}', 'First'],
    [' ', 'First'],
    ['{ArrowDown}', 'First'],
    ['{ArrowUp}', 'Third'],
  ])('opens on %s with focus on %s', async (keys, entry) => {
    const user = await focusButton();
    await user.keyboard(keys);
    expect(screen.getByRole('menu', { name: 'Options' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Options' })).toHaveAttribute('aria-expanded', 'true');
    expect(focused()).toBe(entry);
  });

  it.each([
    ['{ArrowDown}', 'Second'],
    ['{ArrowDown}{ArrowDown}{ArrowDown}', 'First'],
    ['{ArrowUp}', 'Third'],
    ['{End}', 'Third'],
    ['{End}{Home}', 'First'],
  ])('moves with %s to %s, wrapping at the ends', async (keys, entry) => {
    const user = await focusButton();
    await user.keyboard('{Enter}');
    await user.keyboard(keys);
    expect(focused()).toBe(entry);
  });

  it.each(['{Escape}', '{Tab}'])('closes on %s and gives focus back to the button', async (key) => {
    const user = await focusButton();
    await user.keyboard('{ArrowDown}{ArrowDown}');
    await user.keyboard(key);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(focused()).toBe('Options');
  });

  it('chooses the focused entry with Enter, closing the menu back to its button', async () => {
    const onSelect = vi.fn(() => {
      // A dialog that the entry opens finds focus on the button already.
      expect(focused()).toBe('Options');
    });
    const user = await focusButton(onSelect);
    await user.keyboard('{Enter}{ArrowDown}{Enter}');
    expect(onSelect).toHaveBeenCalledWith('Second');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(focused()).toBe('Options');
  });

  it('closes when focus moves to another control', async () => {
    const user = await focusButton();
    await user.keyboard('{Enter}');
    await user.click(screen.getByRole('button', { name: 'After' }));
    expect(screen.queryByRole('menu')).toBeNull();
  });
});
