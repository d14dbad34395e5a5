-- A new thread's first members. The page writes the thread, then one list of members with
-- itself first; the back end has already made the maker a member (and a group's whole-space
-- people), so a row that stands already, unchanged, is taken as written instead of refused.
-- Only for someone who sees the thread: anyone else meets the access rules as before, and
-- learns nothing about who is a member.
create function app.thread_member_already() returns trigger
language plpgsql set search_path = public, pg_temp as $$
begin
  if exists (select 1 from conversation_members cm
             where cm.conversation_id = new.conversation_id and cm.member_kind = new.member_kind
               and cm.member_id = new.member_id
               and (cm.answer_order, cm.pinned, cm.position) is not distinct from (new.answer_order, new.pinned, new.position))
     and (app.is_service() or app.can_see_thread(new.conversation_id)) then
    return null;
  end if;
  return new;
end $$;
-- Named to run before thread_member_check (triggers fire in name order).
create trigger thread_member_already before insert on conversation_members
  for each row execute function app.thread_member_already();
grant execute on function app.thread_member_already() to authenticated, service_role;
