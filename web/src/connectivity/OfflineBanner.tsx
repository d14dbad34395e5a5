import { WifiOff } from 'lucide-react';
import type { Texts } from '../texts';
import { fill } from '../texts';
import { watchConnectivity } from './connectivity';
import { offlineTime } from './offlineTime';

export function OfflineBanner({ texts }: { texts: Texts }) {
  const { online, since } = watchConnectivity();
  if (online) return null;
  const text = since ? fill(texts.offlineSince, { time: offlineTime(since) }) : texts.offlineNow;
  return (
    <div role="status" className="flex items-center justify-center gap-2 bg-band px-3 py-1.5 text-sm text-band-ink">
      <WifiOff aria-hidden className="size-4 shrink-0" />
      <span>{text}</span>
    </div>
  );
}
