import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { ModalCard, ModalTitle } from './modal-card';

function Dialog({
  title,
  onClose,
  escapes = true,
  children,
}: {
  title: string;
  onClose: () => void;
  escapes?: boolean;
  children?: React.ReactNode;
}) {
  return (
    <ModalCard dim={0.4} width={300} layer="window" onEscape={escapes ? onClose : undefined}>
      <ModalTitle>{title}</ModalTitle>
      {children}
    </ModalCard>
  );
}

// A window with a control behind the dialogs, a confirmation with a safe
// button, a dialog opened on top of it, and a progress card that takes the
// confirmation's place in one update and has no button at all.
function Host() {
  const [confirm, setConfirm] = useState(false);
  const [nested, setNested] = useState(false);
  const [progress, setProgress] = useState(false);
  return (
    <div>
      <button type="button">Behind</button>
      <button type="button" onClick={() => setConfirm(true)}>
        Remove
      </button>
      {confirm && (
        <Dialog title="Confirm" onClose={() => setConfirm(false)}>
          <button type="button" onClick={() => setNested(true)}>
            Details
          </button>
          <button type="button" data-autofocus onClick={() => setConfirm(false)}>
            No, Cancel
          </button>
          <button
            type="button"
            onClick={() => {
              setConfirm(false);
              setProgress(true);
            }}
          >
            Yes
          </button>
        </Dialog>
      )}
      {nested && (
        <Dialog title="Nested" onClose={() => setNested(false)}>
          <button type="button" data-autofocus onClick={() => setNested(false)}>
            Got it
          </button>
        </Dialog>
      )}
      {progress && (
        <Dialog title="Working" escapes={false} onClose={() => {}}>
          <button type="button" onClick={() => setProgress(false)}>
            Finish
          </button>
        </Dialog>
      )}
    </div>
  );
}

const focused = () => document.activeElement as HTMLElement;

async function openConfirm() {
  const user = userEvent.setup();
  render(<Host />);
  await user.tab();
  await user.tab();
  expect(focused()).toHaveTextContent('Remove');
  await user.keyboard('{Enter}');
  return user;
}

describe('ModalCard', () => {
  it('takes focus on its safe button, keeps Tab inside and names itself by its heading', async () => {
    const user = await openConfirm();
    const dialog = screen.getByRole('dialog', { name: 'Confirm' });
    expect(focused()).toHaveTextContent('No, Cancel');
    expect(screen.getByRole('button', { name: 'Behind', hidden: true })).toHaveAttribute('inert');
    const order: string[] = [];
    for (let i = 0; i < 4; i += 1) {
      await user.tab();
      order.push(focused().textContent ?? '');
    }
    expect(order).toEqual(['Yes', 'Details', 'No, Cancel', 'Yes']);
    await user.tab({ shift: true });
    await user.tab({ shift: true });
    expect(focused()).toHaveTextContent('Details');
    await user.tab({ shift: true });
    expect(focused()).toHaveTextContent('Yes');
    expect(dialog).toContainElement(focused());
  });

  it('closes on Escape and gives focus back to what opened it, the window no longer inert', async () => {
    const user = await openConfirm();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(focused()).toHaveTextContent('Remove');
    expect(document.querySelector('[inert]')).toBeNull();
  });

  it('stacks: only the top dialog takes keys, and focus goes back into the one below', async () => {
    const user = await openConfirm();
    await user.tab({ shift: true });
    await user.keyboard('{Enter}');
    const confirm = screen.getByRole('dialog', { name: 'Confirm', hidden: true });
    expect(focused()).toHaveTextContent('Got it');
    expect(confirm.parentElement).toHaveAttribute('inert');
    await user.tab();
    expect(focused()).toHaveTextContent('Got it');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Nested' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Confirm' })).toBeInTheDocument();
    expect(focused()).toHaveTextContent('Details');
  });

  it('takes focus itself when it has no safe button, ignores Escape without a close, and hands focus on', async () => {
    const user = await openConfirm();
    await user.tab();
    await user.keyboard('{Enter}');
    const working = screen.getByRole('dialog', { name: 'Working' });
    expect(focused()).toBe(working);
    await user.keyboard('{Escape}');
    expect(working).toBeInTheDocument();
    await user.tab();
    expect(focused()).toHaveTextContent('Finish');
    await user.keyboard('{Enter}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(focused()).toHaveTextContent('Remove');
  });
});
