// Whether the questionnaire is still to be asked of the signed-in account.
import { useCallback, useEffect, useState } from 'react';
import { backend } from '../backend/client';
import type { Id } from '../backend/records';
import type { SpaceState } from '../space/types';

interface DueState {
  account: Id | null;
  due: boolean;
  known: boolean;
}

/**
 * Read once per signed-in account: due without an account row or while its questionnaire was
 * never closed. A failed read is not due (it is asked again at the next load).
 */
export function useOnboardingDue(space: Pick<SpaceState, 'me'>): { due: boolean; known: boolean; closed(): void } {
  const me = space.me;
  const [state, setState] = useState<DueState>({ account: null, due: false, known: false });

  useEffect(() => {
    if (!me) return undefined;
    let live = true;
    setState({ account: me, due: false, known: false });
    const settle = (due: boolean) => live && setState({ account: me, due, known: true });
    void backend()
      .from('accounts')
      .select('questions_closed_at')
      .eq('id', me)
      .maybeSingle()
      .then(
        ({ data, error }) => {
          if (error) {
            console.error('onboarding due', error);
            return settle(false);
          }
          settle(!data || (data as { questions_closed_at: string | null }).questions_closed_at == null);
        },
        (error: unknown) => {
          console.error('onboarding due', error);
          settle(false);
        },
      );
    return () => {
      live = false;
    };
  }, [me]);

  const closed = useCallback(() => setState((s) => ({ ...s, due: false })), []);
  const current = state.account === me;
  return { due: current && state.due, known: current && state.known, closed };
}
