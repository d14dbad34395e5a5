import { requestRefresh } from './connectivity';

/**
 * A status handler for one realtime channel: a drop or a time-out reloads, and so does every
 * subscription after the first (a rejoin may have missed rows). The first one calls `joined`,
 * for a view whose first read went out before the channel was joined.
 */
export function channelStatusWatcher(refresh: () => void = () => requestRefresh(), joined: () => void = () => {}): (status: string) => void {
  let subscribedBefore = false;
  return (status) => {
    if (status === 'SUBSCRIBED') {
      if (subscribedBefore) refresh();
      else joined();
      subscribedBefore = true;
    } else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') {
      refresh();
    }
  };
}
