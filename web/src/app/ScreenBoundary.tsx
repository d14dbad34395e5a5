import { Component, Suspense, type ReactNode } from 'react';

interface State {
  failed: boolean;
}

/** A screen that fails is logged and left out; the rest of the window goes on. */
class Contained extends Component<{ name: string; children: ReactNode }, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  componentDidCatch(error: unknown): void {
    console.error(`screen ${this.props.name}`, error);
  }

  render() {
    return this.state.failed ? null : this.props.children;
  }
}

/** Wraps a screen that may still be loading its code, or may fail, so neither blocks the shell. */
export function ScreenBoundary({ name, fallback = null, children }: { name: string; fallback?: ReactNode; children: ReactNode }) {
  return (
    <Contained name={name}>
      <Suspense fallback={fallback}>{children}</Suspense>
    </Contained>
  );
}
