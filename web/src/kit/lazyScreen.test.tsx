import { Component, Suspense, useState, type ReactNode } from 'react';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { lazyScreen } from './lazyScreen';

function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  return <button type="button" onClick={() => setCount((n) => n + 1)}>{`${label} ${count}`}</button>;
}

class Boundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  render() {
    return this.state.failed ? <p>failed</p> : this.props.children;
  }
}

const shown = (node: ReactNode) => render(<Boundary><Suspense fallback={<p>waiting</p>}>{node}</Suspense></Boundary>);

describe('lazyScreen', () => {
  it('draws at once, with no fallback, once its code is prefetched; the code is fetched once', async () => {
    const load = vi.fn(async () => Counter);
    const Screen = lazyScreen(load);
    await Screen.prefetch();
    await Screen.prefetch();
    shown(<Screen label="Settings" />);
    expect(screen.queryByText('waiting')).toBeNull();
    expect(screen.getByRole('button', { name: 'Settings 0' })).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('opened before its code is there, waits, then keeps its state across later renders', async () => {
    let arrive!: (c: typeof Counter) => void;
    const Screen = lazyScreen(() => new Promise<typeof Counter>((resolve) => (arrive = resolve)));
    const view = shown(<Screen label="Studio" />);
    expect(screen.getByText('waiting')).toBeTruthy();
    await act(async () => arrive(Counter));
    fireEvent.click(screen.getByRole('button', { name: 'Studio 0' }));
    // Now that the code is there a new mount would draw directly; this one must not be swapped.
    view.rerender(<Boundary><Suspense fallback={<p>waiting</p>}><Screen label="Studio" /></Suspense></Boundary>);
    expect(screen.getByRole('button', { name: 'Studio 1' })).toBeTruthy();
  });

  it('a fetch that fails reaches the error boundary without fetching in a loop; a later opening fetches again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let now = 1_000_000;
    vi.spyOn(Date, 'now').mockImplementation(() => now);
    const load = vi.fn<() => Promise<typeof Counter>>().mockRejectedValueOnce(new Error('offline')).mockResolvedValue(Counter);
    const Screen = lazyScreen(load);
    const first = shown(<Screen label="Sheet" />);
    expect(await screen.findByText('failed')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
    first.unmount();
    now += 5000;
    shown(<Screen label="Sheet" />);
    expect(await screen.findByRole('button', { name: 'Sheet 0' })).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(2);
    vi.restoreAllMocks();
  });
});
