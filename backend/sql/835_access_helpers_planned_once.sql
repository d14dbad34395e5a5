-- The access helpers as PL/pgSQL over the same queries. Being security definer, a SQL helper is
-- never inlined, and each call runs its statement afresh: the helpers it calls in turn are parsed
-- and planned again on every call, for every row a policy checks. A PL/pgSQL helper keeps its
-- plan for the connection. Who sees what is unchanged.

create or replace function app.is_owner(fam uuid) returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return exists (select 1 from families f where f.id = fam and f.owner_id = auth.uid());
end $$;

create or replace function app.is_admin(fam uuid) returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return app.is_owner(fam) or exists (
    select 1 from family_members m where m.family_id = fam and m.account_id = auth.uid() and m.role = 'admin');
end $$;

create or replace function app.is_member(fam uuid) returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return app.is_owner(fam) or exists (
    select 1 from family_members m where m.family_id = fam and m.account_id = auth.uid());
end $$;

create or replace function app.is_whole_member(fam uuid) returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return app.is_owner(fam) or exists (
    select 1 from family_members m where m.family_id = fam and m.account_id = auth.uid() and m.scope = 'family');
end $$;

create or replace function app.thread_family(conv uuid) returns uuid
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return (select c.family_id from conversations c where c.id = conv);
end $$;

create or replace function app.can_see_thread(conv uuid) returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return exists (
    select 1 from conversations c
    where c.id = conv
      and (app.is_owner(c.family_id)
           or (app.is_member(c.family_id)
               and (c.created_by = auth.uid()
                    or exists (select 1 from conversation_members cm
                               where cm.conversation_id = c.id and cm.member_kind = 'human'
                                 and cm.member_id = auth.uid())))));
end $$;
