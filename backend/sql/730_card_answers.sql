-- A person's 👍 or 👎 on an agent's card is the card's answer:
--  - a watch card: 👍 sets the watch (answer "watching", or "invalid" when its time is not a
--    time; no time means now); 👎 stops the watches set from it and takes the answer back;
--  - a reply draft (the owner's): 👍 releases it, posted by its agent in its thread as an answer
--    to the message it answers (answer "sent"); 👎 drops it (answer "dropped");
--  - any other card that proposes something (a go-ahead, a page, an artifact with an action):
--    👍 gives its agent a "confirm" job (answer "confirmed"); 👎 skips the confirm work not yet
--    started (answer "stopped").
-- Access cards are answered with their buttons only. The first answer stands: a later 👍 on an
-- answered card does nothing more; a 👎 after a 👍 still stops work not yet started.
create function app.card_answered(m messages, yes boolean) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  c jsonb := m.card;
  at timestamptz;
  released uuid;
begin
  if c ? 'grant' and c -> 'grant' ? 'target' then return; end if;

  if jsonb_typeof(c -> 'watch') = 'object' then
    if yes then
      if c ->> 'answer' = 'watching' then return; end if;
      begin
        at := coalesce((c -> 'watch' ->> 'at')::timestamptz, now());
      exception when others then
        update messages set card = card || '{"answer": "invalid"}' where id = m.id;
        return;
      end;
      insert into agent_watches (family_id, agent_id, conversation_id, what, every, next_at, card_message_id)
      values (app.thread_family(m.conversation_id), m.sender_id, m.conversation_id,
              coalesce(nullif(trim(c -> 'watch' ->> 'what'), ''), nullif(trim(c ->> 'title'), ''),
                       nullif(trim(m.body), ''), 'watch'),
              nullif(trim(c -> 'watch' ->> 'every'), ''), at, m.id);
      update messages set card = card || '{"answer": "watching"}' where id = m.id;
    else
      update agent_watches set active = false where card_message_id = m.id and active;
      update messages set card = card - 'answer' where id = m.id and c ? 'answer';
    end if;
    return;
  end if;

  if c ->> 'kind' = 'reply_draft' then
    if c ? 'answer' then return; end if;
    if yes then
      -- The released answer is not held again for its person's draft mode.
      perform set_config('vell.releasing_draft', 'on', true);
      insert into messages (conversation_id, sender_kind, sender_id, kind, body, reply_to, runner_id, runtime_id)
      values (m.conversation_id, 'agent', m.sender_id, 'text', m.body, m.reply_to, m.runner_id, m.runtime_id)
      returning id into released;
      perform set_config('vell.releasing_draft', '', true);
      update messages set card = card || jsonb_build_object('answer', 'sent', 'released_message_id', released)
      where id = m.id;
    else
      update messages set card = card || '{"answer": "dropped"}' where id = m.id;
    end if;
    return;
  end if;

  if yes then
    if c ? 'answer' then return; end if;
    insert into runner_jobs (message_id, conversation_id, agent_id, kind)
    values (m.id, m.conversation_id, m.sender_id, 'confirm');
    update messages set card = card || '{"answer": "confirmed"}', dispatch_status = 'pending' where id = m.id;
  else
    update runner_jobs set status = 'skipped', finished_at = now()
    where message_id = m.id and kind = 'confirm' and status = 'pending';
    update messages set card = card || '{"answer": "stopped"}' where id = m.id;
  end if;
end $$;

create function app.reaction_answers() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare m messages;
begin
  if new.member_kind <> 'human' or new.emoji not in ('👍', '👎') then return new; end if;
  select * into m from messages where id = new.message_id;
  if m.kind <> 'card' or m.sender_kind <> 'agent' or m.sender_id is null or jsonb_typeof(m.card) <> 'object' then
    return new;
  end if;
  -- A draft is the owner's to release; others never see it.
  if m.card ->> 'kind' = 'reply_draft'
     and new.member_id is distinct from (select owner_id from families where id = app.thread_family(m.conversation_id)) then
    return new;
  end if;
  -- An artifact proposes something only with an action.
  if m.card ->> 'kind' = 'artifact' and nullif(trim(m.card ->> 'action'), '') is null then return new; end if;
  perform app.card_answered(m, new.emoji = '👍');
  return new;
end $$;
create trigger reaction_answers after insert on reactions for each row execute function app.reaction_answers();

revoke execute on function app.card_answered(messages, boolean) from public, anon, authenticated;
