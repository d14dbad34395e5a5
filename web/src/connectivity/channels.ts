import { requestRefresh } from './connectivity';

/**
 * A status handler for one realtime channel: a drop or a time-out reloads, and so does every
 * subscription after the first (a rejoin may have missed rows); the first one does not.
 */
export function channelStatusWatcher(refresh: () => void = () => requestRefresh()): (status: string) => void {
  let subscribedBefore = false;
  return (status) => {
    if (status === 'SUBSCRIBED') {
      if (subscribedBefore) refresh();
      subscribedBefore = true;
    } else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') {
      refresh();
    }
  };
}
