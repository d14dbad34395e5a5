-- A person's direct thread is never answered archived: the page shows no archived thread, and
-- only the owner may bring one back. So the owner's archived thread comes back when the owner
-- asks for it; anyone else gets a new direct thread, and the owner's archive stays as it was
-- (its messages archived with it, still found by the search).
--
-- Two calls for the same pair (a double click, two windows) take turns, so they make one
-- thread between them, not two.

create or replace function public.open_person_thread(p_family_id uuid, p_account_id uuid, p_create boolean default true)
returns uuid
language plpgsql security definer set search_path = public, pg_temp as $$
declare me uuid := auth.uid(); owner uuid; conv uuid; archived boolean;
begin
  select owner_id into owner from families where id = p_family_id;
  if owner is null or not app.is_member(p_family_id) then
    raise exception 'not a member of this space' using errcode = '42501';
  end if;
  if p_account_id = me then raise exception 'no direct thread with yourself' using errcode = '22023'; end if;
  if not exists (select 1 from family_members where family_id = p_family_id and account_id = p_account_id) then
    raise exception 'this person is not a member of the space' using errcode = '22023';
  end if;
  if me <> owner and p_account_id <> owner then
    raise exception 'a direct thread is possible only with the owner' using errcode = '42501';
  end if;
  if p_create then
    perform pg_advisory_xact_lock(hashtextextended(
      'direct:' || p_family_id || ':' || least(me, p_account_id) || ':' || greatest(me, p_account_id), 0));
  end if;
  -- The pair's direct threads, live ones first, each kind oldest first.
  select c.id, (c.archived_at is not null) into conv, archived from conversations c
  where c.family_id = p_family_id and c.kind = 'direct'
    and exists (select 1 from conversation_members x where x.conversation_id = c.id and x.member_kind = 'human' and x.member_id = me)
    and exists (select 1 from conversation_members x where x.conversation_id = c.id and x.member_kind = 'human' and x.member_id = p_account_id)
    and not exists (select 1 from conversation_members x where x.conversation_id = c.id
                    and (x.member_kind = 'agent' or x.member_id not in (me, p_account_id)))
  order by c.archived_at is not null, c.created_at limit 1;
  if conv is not null and not archived then return conv; end if;
  -- A test only: the answer without error is the permission; an archived thread is not offered.
  if not p_create then return null; end if;
  if conv is not null and me = owner then
    update conversations set archived_at = null where id = conv;
    return conv;
  end if;
  insert into conversations (family_id, kind, title, created_by) values (p_family_id, 'direct', null, me)
  returning id into conv;
  insert into conversation_members (conversation_id, member_kind, member_id) values (conv, 'human', p_account_id)
  on conflict do nothing;
  return conv;
end $$;
