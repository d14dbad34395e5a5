-- The hot read rules (threads, messages, reactions) written so the planner works set-wise: the
-- caller's spaces and visible threads are computed once per statement (each call stands in its
-- own `(select …)`, an initplan), and every row is compared with those sets through the indexes
-- instead of running the access helpers once per row. Who sees what is unchanged: the same as
-- app.can_see_thread and app.can_read_message_row.

-- The spaces the caller owns, and the spaces the caller belongs to (owned or as a member).
create function app.my_owned_spaces() returns uuid[]
language sql stable security definer set search_path = public, pg_temp as $$
  select coalesce(array_agg(f.id), '{}') from families f where f.owner_id = auth.uid()
$$;

create function app.my_spaces() returns uuid[]
language sql stable security definer set search_path = public, pg_temp as $$
  select coalesce(array_agg(s.id), '{}') from (
    select f.id from families f where f.owner_id = auth.uid()
    union
    select m.family_id from family_members m where m.account_id = auth.uid()) s
$$;

-- The threads the caller sees: every thread of a space the caller owns; in a space the caller
-- belongs to, the threads the caller made or is a human member of.
create function app.my_threads() returns uuid[]
language sql stable security definer set search_path = public, pg_temp as $$
  select coalesce(array_agg(t.id), '{}') from (
    select c.id from conversations c where c.family_id = any (app.my_owned_spaces())
    union
    select c.id from conversations c
    where c.family_id = any (app.my_spaces())
      and (c.created_by = auth.uid()
           or c.id in (select cm.conversation_id from conversation_members cm
                       where cm.member_id = auth.uid() and cm.member_kind = 'human'))) t
$$;

-- The threads of the spaces the caller owns: where reply drafts may be read.
create function app.my_owned_threads() returns uuid[]
language sql stable security definer set search_path = public, pg_temp as $$
  select coalesce(array_agg(c.id), '{}') from conversations c where c.family_id = any (app.my_owned_spaces())
$$;

grant execute on function app.my_owned_spaces(), app.my_spaces(), app.my_threads(), app.my_owned_threads()
  to authenticated, service_role;

-- The maker is named directly: a new row is not yet in the caller's threads while it is returned.
drop policy threads_read on conversations;
create policy threads_read on conversations for select using (
  (created_by = (select auth.uid()) and family_id = any ((select app.my_spaces())::uuid[]))
  or id = any ((select app.my_threads())::uuid[]));

drop policy messages_read on messages;
create policy messages_read on messages for select using (
  conversation_id = any ((select app.my_threads())::uuid[])
  and (coalesce(card ->> 'kind', '') <> 'reply_draft' or conversation_id = any ((select app.my_owned_threads())::uuid[])));

-- A reaction is readable with its message. The rule is spelled out rather than left to the
-- messages' own policy: the rule is also put to rows by the table's owner (realtime deletions),
-- for whom no policy applies.
drop policy reactions_read on reactions;
create policy reactions_read on reactions for select using (
  exists (select 1 from messages m
          where m.id = message_id
            and m.conversation_id = any ((select app.my_threads())::uuid[])
            and (coalesce(m.card ->> 'kind', '') <> 'reply_draft'
                 or m.conversation_id = any ((select app.my_owned_threads())::uuid[]))));

-- The human memberships of a person, with the thread, for the set of threads above.
create index if not exists conversation_members_person on conversation_members (member_id, member_kind, conversation_id);
