-- The caller's sets (threads, threads of owned spaces, spaces) each have one definition per
-- person, app.threads_of / app.owned_threads_of / app.spaces_of, which the my_* helpers put to
-- the caller, and which the realtime judges put to every subscriber of a share at once, in one
-- statement, instead of every subscriber's rule running the helper's query in a statement of its
-- own. Who is in which set is unchanged.
--
-- A judge's rule then reads the subscriber's set from a variable where the read policy asks the
-- helper once per statement (`(select app.my_threads())`); everything else in the rule still runs
-- with the subscriber's role and claims, in a statement of the subscriber's own. A judge is
-- stable, so the sets and every subscriber's statement read the one snapshot of the call: a
-- subscriber's set is exactly what the helper would answer in that statement. When anything
-- raises, each subscriber is judged again alone by the policies' own rules, helpers and all.

-- Every thread of a space the person owns; in a space the person belongs to, the threads the
-- person made or is a human member of. Plain SQL, so it is planned into its caller's statement.
create function app.threads_of(person uuid) returns setof uuid
language sql stable as $$
  select c.id from public.conversations c join public.families f on f.id = c.family_id where f.owner_id = person
  union
  select c.id from public.conversations c
  join public.family_members m on m.family_id = c.family_id and m.account_id = person
  where c.created_by = person
     or c.id in (select cm.conversation_id from public.conversation_members cm
                 where cm.member_id = person and cm.member_kind = 'human')
$$;

-- The threads of the spaces the person owns: where reply drafts may be read.
create function app.owned_threads_of(person uuid) returns setof uuid
language sql stable as $$
  select c.id from public.conversations c join public.families f on f.id = c.family_id where f.owner_id = person
$$;

-- The spaces the person owns or belongs to.
create function app.spaces_of(person uuid) returns setof uuid
language sql stable as $$
  select f.id from public.families f where f.owner_id = person
  union
  select m.family_id from public.family_members m where m.account_id = person
$$;

-- Anyone's sets are for the helpers below and the realtime service only.
revoke execute on function app.threads_of(uuid), app.owned_threads_of(uuid), app.spaces_of(uuid) from public;

create or replace function app.my_threads() returns uuid[]
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
begin
  return array(select t from app.threads_of(me) t);
end $$;

create or replace function app.my_owned_threads() returns uuid[]
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
begin
  return array(select t from app.owned_threads_of(me) t);
end $$;

create or replace function app.my_spaces() returns uuid[]
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
begin
  return array(select s from app.spaces_of(me) s);
end $$;

-- A share's subscribers as the judges go through them: each with the sets its rules ask for.
create type realtime.judge_subscriber as (
  ord int, role text, claims jsonb, gone boolean, threads uuid[], owned_threads uuid[], spaces uuid[]);

-- For the subscribers of one share: whether each person's account still exists (as
-- auth.account_exists answers), and the wanted sets of each.
create function realtime.sets_of(people uuid[], wanted text[])
returns table (person uuid, known boolean, threads uuid[], owned_threads uuid[], spaces uuid[])
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return query
    select p, exists (select 1 from auth.users u where u.id = p),
           case when 'threads' = any (wanted) then array(select t from app.threads_of(p) t) end,
           case when 'owned_threads' = any (wanted) then array(select t from app.owned_threads_of(p) t) end,
           case when 'spaces' = any (wanted) then array(select s from app.spaces_of(p) s) end
    from unnest(people) as p;
end $$;
revoke execute on function realtime.sets_of(uuid[], text[]) from public;
grant execute on function realtime.sets_of(uuid[], text[]) to service_role;

-- Where a rule asks for a set once per statement, and the subscriber's variable that replaces it.
create function realtime.judge_sets() returns table (name text, asked text, variable text)
language sql immutable as $$
  values ('threads', '( SELECT app.my_threads() AS my_threads)', 'judge_threads'),
         ('owned_threads', '( SELECT app.my_owned_threads() AS my_owned_threads)', 'judge_owned_threads'),
         ('spaces', '( SELECT app.my_spaces() AS my_spaces)', 'judge_spaces')
$$;

-- One role's branch of a judge: `seen` becomes the positions in `judged` of the rows that pass
-- the rule, if the role may read the table at all.
create function realtime.judge_branch(tbl text, role_name text, at int, rule text) returns text
language sql immutable set search_path = pg_catalog, pg_temp as $$
  select format($b$
      %s s.role = %L then
        if may_read[%s] then
          seen := array(select judge_at from generate_subscripts(judged, 1) as judge_at
                        where exists (select 1 from (select (judged[judge_at]).*) as %I where %s));
        end if;$b$,
    case when at = 1 then 'if' else 'elsif' end, role_name, at, tbl, rule)
$$;

create or replace function realtime.judge_source(tbl text) returns text
language plpgsql stable set search_path = pg_catalog, pg_temp as $$
declare
  roles text[] := array['anon', 'authenticated', 'service_role'];
  own_rules text := '';  -- the policies' rules as they stand
  set_rules text := '';  -- the same, reading the subscriber's sets from variables
  wanted text[] := '{}';
  r text;
  rule text;
  fast text;
  j record;
begin
  -- The rules name the table's columns bare, and columns win over the judge's own variables: a
  -- column named like one of them would change what the judge computes.
  if exists (select 1 from pg_attribute a where a.attrelid = format('public.%I', tbl)::regclass and a.attnum > 0
             and a.attname in ('judged', 'judge_at', 'judge_threads', 'judge_owned_threads', 'judge_spaces',
                               'may_read', 'subs', 's', 'o', 'seen', 'subscribers', 'rows')) then
    raise exception 'the table % has a column named like a variable of its realtime judge', tbl;
  end if;
  foreach r in array roles loop
    rule := case when r = 'service_role' then 'true' else realtime.read_rule(tbl, r) end;
    fast := rule;
    for j in select * from realtime.judge_sets() loop
      if position(j.asked in rule) > 0 then
        fast := replace(fast, j.asked, j.variable);
        if not j.name = any (wanted) then wanted := wanted || j.name; end if;
      end if;
    end loop;
    -- Per role: the positions in `judged` of the rows that pass the role's read rule.
    own_rules := own_rules || realtime.judge_branch(tbl, r, array_position(roles, r), rule);
    set_rules := set_rules || realtime.judge_branch(tbl, r, array_position(roles, r), fast);
  end loop;
  return format($f$
#variable_conflict use_column
declare
  judged public.%1$I[];
  may_read boolean[];
  subs realtime.judge_subscriber[];
  s realtime.judge_subscriber;
  o record;
  judge_threads uuid[];
  judge_owned_threads uuid[];
  judge_spaces uuid[];
  role_now text;
  seen int[];
  out_subscriber int[] := '{}';
  out_ord int[] := '{}';
  out_outcome text[] := '{}';
  judge_failed text;
begin
  may_read := array(select has_table_privilege(r, 'public.%1$I', 'select') from unnest(%2$L::text[]) with ordinality as x(r, at) order by at);
  -- Usually: the whole share at once, without a subtransaction per subscriber.
  begin
    judged := array(select jsonb_populate_record(null::public.%1$I, v.rec)
                    from jsonb_array_elements(rows) with ordinality as v(rec, ord) order by v.ord);
    subs := array(
      with x as (select x.ord::int as ord, x.value ->> 'role' as role, coalesce(x.value -> 'claims', '{}') as claims
                 from jsonb_array_elements(subscribers) with ordinality as x(value, ord)),
           p as (select x.*, nullif(x.claims ->> 'sub', '')::uuid as person from x)
      select row(p.ord, p.role, p.claims, p.role = 'authenticated' and not coalesce(w.known, true),
                 coalesce(w.threads, '{}'), coalesce(w.owned_threads, '{}'), coalesce(w.spaces, '{}'))::realtime.judge_subscriber
      from p left join realtime.sets_of(array(select distinct p.person from p where p.person is not null), %3$L) as w
        on w.person = p.person
      order by p.ord);
    foreach s in array subs loop
      if s.gone then
        out_subscriber := out_subscriber || s.ord; out_ord := out_ord || null::int; out_outcome := out_outcome || 'gone'::text;
        continue;
      end if;
      if s.role is distinct from role_now then
        perform set_config('role', s.role, true);
        role_now := s.role;
      end if;
      perform set_config('request.jwt.claims', s.claims::text, true);
      judge_threads := s.threads; judge_owned_threads := s.owned_threads; judge_spaces := s.spaces;
      seen := '{}';%4$s
      else
        raise exception 'a subscriber of an unknown role' using errcode = '22023';
      end if;
      out_subscriber := out_subscriber || array_fill(s.ord, array[cardinality(seen)]);
      out_ord := out_ord || seen;
      out_outcome := out_outcome || array_fill('visible'::text, array[cardinality(seen)]);
    end loop;
  exception when others then
    judge_failed := sqlerrm;
  end;
  if judge_failed is null then
    return query select * from unnest(out_subscriber, out_ord, out_outcome);
    return;
  end if;
  -- Something raised: each subscriber again in a block of its own, by the policies' own rules.
  for o in select x.ord::int as ord, x.value ->> 'role' as role, coalesce(x.value -> 'claims', '{}') as claims
           from jsonb_array_elements(subscribers) with ordinality as x(value, ord) loop
    begin
      if o.role = 'authenticated' and not auth.account_exists(nullif(o.claims ->> 'sub', '')::uuid) then
        return query select o.ord, null::int, 'gone'::text;
        continue;
      end if;
      if judged is null then
        judged := array(select jsonb_populate_record(null::public.%1$I, v.rec)
                        from jsonb_array_elements(rows) with ordinality as v(rec, ord) order by v.ord);
      end if;
      perform set_config('role', o.role, true), set_config('request.jwt.claims', o.claims::text, true);
      s.role := o.role;
      seen := '{}';%5$s
      else
        raise exception 'a subscriber of an unknown role' using errcode = '22023';
      end if;
      return query select o.ord, unnest(seen), 'visible'::text;
    exception when others then
      return query select o.ord, null::int, 'failed: ' || sqlerrm;
    end;
  end loop;
end $f$, tbl, roles, wanted, set_rules, own_rules);
end $$;

-- Judges keep generic plans: a subscriber's sets are parameters of the rule's statement, and
-- planning it afresh for each subscriber's values would cost more than the statement itself.
create or replace function realtime.write_judges() returns void
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  t text;
  body text;
  fn text;
  settings text[] := array['search_path=public, pg_temp', 'plan_cache_mode=force_generic_plan'];
begin
  for t in select distinct c.relname from pg_trigger tr join pg_class c on c.oid = tr.tgrelid
           join pg_namespace n on n.oid = c.relnamespace
           where n.nspname = 'public' and tr.tgname = 'realtime_capture' loop
    fn := format('realtime.%I(jsonb, jsonb)', 'visible_' || t);
    body := realtime.judge_source(t);
    -- An unchanged judge is left as it is, so connections keep their plans.
    if to_regprocedure(fn) is not null
       and (select prosrc = body and provolatile = 's' and proconfig = settings
            from pg_proc where oid = to_regprocedure(fn)) then
      continue;
    end if;
    execute format('create or replace function realtime.%I(subscribers jsonb, rows jsonb) '
                   'returns table (subscriber int, ord int, outcome text) '
                   'language plpgsql stable set search_path = public, pg_temp set plan_cache_mode = force_generic_plan as %L',
                   'visible_' || t, body);
    execute format('revoke execute on function %s from public', fn);
    execute format('grant execute on function %s to service_role', fn);
  end loop;
end $$;
revoke execute on function realtime.write_judges() from public;
