import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { installFakeShell, removeFakeShell } from '../../test/fakeShell';
import { en } from '../../texts/en';
import { DeviceRunnerPanel, STATUS_EVERY_MS } from './DeviceRunnerPanel';

const status = { paired: true, running: false, pid: null, managed: false, name: 'box', runner_id: 'r-other', keys: [], log_tail: 'line one\nline two' };
const client = { from: () => ({ update: () => ({ eq: () => ({ is: () => Promise.resolve({ error: null }) }) }) }) } as never;
const panel = () => (
  <DeviceRunnerPanel client={client} texts={en} space={{ id: 's1', name: 'Home' }} runners={[]} onChange={() => {}} onIdentified={() => {}} />
);

describe('this computer\'s runner panel', () => {
  afterEach(() => {
    removeFakeShell();
    vi.useRealTimers();
  });

  it('renders and asks nothing outside the program', () => {
    const { container } = render(panel());
    expect(container.innerHTML).toBe('');
  });

  it('reads the status every few seconds, never while a read is still out', async () => {
    vi.useFakeTimers();
    let answer: (value: unknown) => void = () => {};
    const shell = installFakeShell({ runner_status: () => new Promise((resolve) => (answer = resolve)) });
    render(panel());
    await act(async () => vi.advanceTimersByTimeAsync(STATUS_EVERY_MS * 3));
    expect(shell.commands().filter((cmd) => cmd === 'runner_status')).toHaveLength(1);
    await act(async () => answer(status));
    await act(async () => vi.advanceTimersByTimeAsync(STATUS_EVERY_MS));
    expect(shell.commands().filter((cmd) => cmd === 'runner_status')).toHaveLength(2);
  });

  it('starts a registered runner without a space, offers to serve this one, and shows the log tail', async () => {
    const shell = installFakeShell({ runner_status: status, runner_start: { ...status, running: true, pid: 7, managed: true } });
    render(panel());
    await screen.findByText('runner stopped');
    expect(screen.getByText('This computer runs the agents of another of your spaces, not those of Home.')).toBeTruthy();
    expect(screen.getByTestId('runner-log').textContent).toBe('line one\nline two');
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    await vi.waitFor(() => expect(shell.commands()).toContain('runner_start'));
    expect(shell.invoke.mock.calls.find(([cmd]) => cmd === 'runner_start')?.[1]).toEqual({ space: null });
  });
});
