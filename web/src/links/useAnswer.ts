// An asked value for an address: undefined while asked, then the answer (null for none).
// An answer counts only for the address it was asked for, and none arrives after the caller left.
import { useEffect, useState } from 'react';

export function useAnswer<T>(address: string | null, ask: (address: string) => Promise<T | null>): T | null | undefined {
  const [answer, setAnswer] = useState<{ address: string; value: T | null } | null>(null);
  useEffect(() => {
    if (!address) return undefined;
    let live = true;
    void ask(address).then((value) => live && setAnswer({ address, value }), () => live && setAnswer({ address, value: null }));
    return () => {
      live = false;
    };
  }, [address, ask]);
  if (!address) return null;
  return answer?.address === address ? answer.value : undefined;
}
