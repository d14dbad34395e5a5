// The user's favourite messages: a set of ids, kept current by "message-favourites".
import { useCallback, useEffect, useRef, useState } from 'react';
import type { BackendClient } from '../backend/client';
import type { Id } from '../backend/records';
import { failure } from '../backend/writes';

export interface FavouriteMessages {
  ids: ReadonlySet<Id>;
  toggle(messageId: Id): Promise<void>;
}

async function readFavourites(client: BackendClient): Promise<Set<Id> | null> {
  const { data, error } = await client.from('message_favourites').select('message_id');
  if (error) return null;
  return new Set(((data ?? []) as { message_id: Id }[]).map((row) => row.message_id));
}

export function useFavouriteMessages(client: BackendClient, userId: string | null): FavouriteMessages {
  const [ids, setIds] = useState<ReadonlySet<Id>>(new Set());
  const current = useRef(ids);
  current.current = ids;

  useEffect(() => {
    setIds(new Set());
    if (!userId) return undefined;
    let live = true;
    void readFavourites(client).then((read) => live && read && setIds(read));
    const channel = client
      .channel('message-favourites')
      .on('postgres_changes', { event: '*', schema: 'public', table: 'message_favourites' }, (change) => {
        const row = (change.eventType === 'DELETE' ? change.old : change.new) as { message_id?: Id };
        if (!row.message_id) return;
        setIds((before) => {
          const next = new Set(before);
          if (change.eventType === 'DELETE') next.delete(row.message_id!);
          else next.add(row.message_id!);
          return next;
        });
      })
      .subscribe();
    return () => {
      live = false;
      void client.removeChannel(channel);
    };
  }, [client, userId]);

  const toggle = useCallback(
    async (messageId: Id) => {
      const had = current.current.has(messageId);
      setIds((before) => {
        const next = new Set(before);
        if (had) next.delete(messageId);
        else next.add(messageId);
        return next;
      });
      const { error } = had
        ? await client.from('message_favourites').delete().eq('message_id', messageId)
        : await client.from('message_favourites').insert({ message_id: messageId });
      if (error) {
        const read = await readFavourites(client);
        if (read) setIds(read);
        throw failure(error);
      }
    },
    [client],
  );

  return { ids, toggle };
}
