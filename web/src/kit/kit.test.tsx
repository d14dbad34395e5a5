import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { ConfirmDialog } from './ConfirmDialog';
import { FormNotice } from './form';
import { Select } from './Select';
import { SortableHead, Table, TableBody, TableHeader, TableRow } from './table';
import { useTableSort } from './sort';
import { Switch } from './Switch';

function Dialog({ onConfirm, onError }: { onConfirm: () => Promise<void>; onError?: (e: unknown) => void }) {
  const [open, setOpen] = useState(true);
  return open ? (
    <ConfirmDialog text="Delete it?" confirmLabel="Delete" cancelLabel="Cancel" onConfirm={onConfirm} onClose={() => setOpen(false)} onError={onError} />
  ) : (
    <p>closed</p>
  );
}

describe('ConfirmDialog', () => {
  it('closes once the confirm action has ended', async () => {
    render(<Dialog onConfirm={async () => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('closed')).toBeTruthy();
  });

  it('stays open when the action fails, and hands the failure over', async () => {
    const onError = vi.fn();
    render(<Dialog onConfirm={() => Promise.reject(new Error('refused'))} onError={onError} />);
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(onError).toHaveBeenCalledWith(new Error('refused')));
    expect(screen.getByRole('alertdialog')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Delete' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('sends nothing on a second press while the action runs, and keeps its buttons off', async () => {
    let finish = () => {};
    const action = vi.fn(() => new Promise<void>((done) => (finish = done)));
    render(<Dialog onConfirm={action} />);
    const confirm = screen.getByRole('button', { name: 'Delete' });
    fireEvent.click(confirm);
    fireEvent.click(confirm);
    fireEvent.mouseDown(screen.getByRole('alertdialog').parentElement!);
    expect(action).toHaveBeenCalledTimes(1);
    await waitFor(() => expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true));
    expect(screen.getByRole('alertdialog')).toBeTruthy();
    finish();
    expect(await screen.findByText('closed')).toBeTruthy();
  });

  it('never runs the action on cancel or on a press outside', () => {
    const action = vi.fn(async () => {});
    const { unmount } = render(<Dialog onConfirm={action} />);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByText('closed')).toBeTruthy();
    unmount();
    render(<Dialog onConfirm={action} />);
    fireEvent.mouseDown(screen.getByRole('alertdialog').parentElement!);
    expect(screen.getByText('closed')).toBeTruthy();
    expect(action).not.toHaveBeenCalled();
  });
});

describe('ConfirmDialog by keyboard', () => {
  it('starts on cancel before a dangerous action, on confirm otherwise, and gives focus back on close', () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const { unmount } = render(<ConfirmDialog text="Delete it?" confirmLabel="Delete" cancelLabel="Cancel" onConfirm={() => {}} onClose={() => {}} />);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
    unmount();
    expect(document.activeElement).toBe(opener);
    render(<ConfirmDialog tone="primary" text="Send it?" confirmLabel="Send" cancelLabel="Cancel" onConfirm={() => {}} onClose={() => {}} />);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Send' }));
    opener.remove();
  });

  it('cancels on Escape without running the action, and keeps Tab inside', () => {
    const action = vi.fn();
    render(<Dialog onConfirm={action} />);
    const cancel = screen.getByRole('button', { name: 'Cancel' });
    fireEvent.keyDown(cancel, { key: 'Tab' });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Delete' }));
    fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(cancel, { key: 'Escape' });
    expect(screen.getByText('closed')).toBeTruthy();
    expect(action).not.toHaveBeenCalled();
  });

  it('shows a failed action in the dialog, as the back end words it', async () => {
    render(<Dialog onConfirm={() => Promise.reject({ message: 'permission denied for table threads', code: '42501' })} />);
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toBe('permission denied for table threads');
    expect(screen.getByRole('alertdialog').contains(alert)).toBe(true);
  });
});

describe('FormNotice', () => {
  it('shows only the error when there are both', () => {
    render(<FormNotice error="It failed." notice="Saved." />);
    expect(screen.getByRole('alert').textContent).toBe('It failed.');
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('shows the notice as a status, or nothing', () => {
    const { rerender, container } = render(<FormNotice notice="Saved." />);
    expect(screen.getByRole('status').textContent).toBe('Saved.');
    rerender(<FormNotice />);
    expect(container.textContent).toBe('');
  });
});

describe('Select', () => {
  const options = [
    { value: 'a', label: 'Alpha' },
    { value: 'b', label: 'Beta', disabled: true },
  ];

  it('shows "—" when no option matches, and a chosen one ticked in its list', () => {
    const onChange = vi.fn();
    render(<Select label="Model" value="z" options={options} onChange={onChange} />);
    const button = screen.getByRole('button', { name: 'Model' });
    expect(button.textContent).toBe('—');
    fireEvent.click(button);
    fireEvent.click(screen.getByRole('option', { name: 'Beta' }));
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('option', { name: 'Alpha' }));
    expect(onChange).toHaveBeenCalledWith('a');
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('closes on Escape and on a press outside', () => {
    render(<Select label="Model" value="a" options={options} onChange={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Model' }));
    expect(screen.getByRole('option', { name: 'Alpha' }).getAttribute('aria-selected')).toBe('true');
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Model' }));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('listbox')).toBeNull();
  });
});

describe('Select by keyboard', () => {
  const countries = [
    { value: 'be', label: 'Belgium' },
    { value: 'br', label: 'Brazil', disabled: true },
    { value: 'bg', label: 'Bulgaria' },
    { value: 'fr', label: 'France' },
    { value: 'nl', label: 'Netherlands' },
  ];

  function Chooser({ onChange = () => {} }: { onChange?: (v: string) => void }) {
    const [value, setValue] = useState<string | null>('fr');
    return <Select label="Country" value={value} options={countries} onChange={(v) => (setValue(v), onChange(v))} />;
  }

  const activeOption = () => {
    const list = screen.getByRole('listbox');
    return document.getElementById(list.getAttribute('aria-activedescendant') ?? '')?.textContent;
  };

  it('opens on the chosen option, moves with the arrows past disabled ones, and chooses with Enter', () => {
    const onChange = vi.fn();
    render(<Chooser onChange={onChange} />);
    const button = screen.getByRole('button', { name: 'Country' });
    fireEvent.keyDown(button, { key: 'ArrowDown' });
    const list = screen.getByRole('listbox');
    expect(document.activeElement).toBe(list);
    expect(activeOption()).toBe('France');
    fireEvent.keyDown(list, { key: 'ArrowUp' });
    fireEvent.keyDown(list, { key: 'ArrowUp' });
    expect(activeOption()).toBe('Belgium'); // Brazil is disabled
    fireEvent.keyDown(list, { key: 'ArrowUp' });
    expect(activeOption()).toBe('Belgium');
    fireEvent.keyDown(list, { key: 'End' });
    expect(activeOption()).toBe('Netherlands');
    fireEvent.keyDown(list, { key: 'Enter' });
    expect(onChange).toHaveBeenCalledWith('nl');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(button.textContent).toBe('Netherlands');
  });

  it('jumps to options by their first letters, and closes on Escape without choosing', () => {
    const onChange = vi.fn();
    render(<Chooser onChange={onChange} />);
    const button = screen.getByRole('button', { name: 'Country' });
    fireEvent.click(button);
    const list = screen.getByRole('listbox');
    fireEvent.keyDown(list, { key: 'b' });
    expect(activeOption()).toBe('Belgium');
    fireEvent.keyDown(list, { key: 'b' });
    expect(activeOption()).toBe('Bulgaria');
    fireEvent.keyDown(list, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(onChange).not.toHaveBeenCalled();
  });
});

function SortedTable() {
  const { sort, toggle } = useTableSort('people', ['name']);
  return (
    <Table>
      <TableHeader>
        <TableRow>
          <SortableHead column="name" sort={sort} onSort={toggle} label="Sort by Name">
            Name
          </SortableHead>
        </TableRow>
      </TableHeader>
      <TableBody />
    </Table>
  );
}

describe('SortableHead', () => {
  it('cycles aria-sort through ascending, descending and none', () => {
    localStorage.clear();
    render(<SortedTable />);
    const head = screen.getByRole('columnheader');
    const button = screen.getByRole('button', { name: 'Sort by Name' });
    expect(head.getAttribute('aria-sort')).toBe('none');
    fireEvent.click(button);
    expect(head.getAttribute('aria-sort')).toBe('ascending');
    fireEvent.click(button);
    expect(head.getAttribute('aria-sort')).toBe('descending');
    fireEvent.click(button);
    expect(head.getAttribute('aria-sort')).toBe('none');
  });
});

describe('Switch', () => {
  it('is a labelled switch that reports the new state', () => {
    const onChange = vi.fn();
    render(<Switch label="Notifications" checked={false} onChange={onChange} />);
    fireEvent.click(screen.getByRole('switch', { name: 'Notifications' }));
    expect(onChange).toHaveBeenCalledWith(true);
  });
});
