-- Newer: the tools an agent has, and the ones the owner blocked.
create table app.agent_tool_blocks (
  agent_id uuid not null references agents(id) on delete cascade,
  name text not null,
  primary key (agent_id, name)
);

create function public.agent_tools(p_agent_id uuid)
returns table (name text, origin text, grant_id uuid, blocked boolean)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if not app.is_admin(app.agent_family(p_agent_id)) then raise exception 'no such agent' using errcode = '42501'; end if;
  return query
    with tools as (
      select e.name, 'engine'::text as origin, null::uuid as grant_id
      from unnest(array['web_search', 'web_read', 'remember', 'watch', 'page']) e(name)
      union all
      select g.kind || ':' || g.target, case when g.kind = 'connector' then 'connector' else 'grant' end, g.id
      from agent_grants g where g.agent_id = p_agent_id and g.revoked_at is null
    )
    select t.name, t.origin, t.grant_id,
           exists (select 1 from app.agent_tool_blocks b where b.agent_id = p_agent_id and b.name = t.name)
    from tools t;
end $$;

create function public.set_agent_tool_blocked(p_agent_id uuid, p_name text, p_blocked boolean) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.is_owner(app.agent_family(p_agent_id)) then raise exception 'only the owner blocks tools' using errcode = '42501'; end if;
  if p_blocked then
    insert into app.agent_tool_blocks (agent_id, name) values (p_agent_id, p_name) on conflict do nothing;
  else
    delete from app.agent_tool_blocks where agent_id = p_agent_id and name = p_name;
  end if;
end $$;
grant execute on function public.agent_tools(uuid), public.set_agent_tool_blocked(uuid, text, boolean) to authenticated, service_role;
