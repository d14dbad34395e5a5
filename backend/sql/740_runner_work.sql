-- The agent runner's side of agent work. A runner is a device that runs agents for the spaces
-- its person belongs to; it works as that person (its own paired session), never with the
-- service key. Each job goes to one runner: the device named by the message, else by the
-- thread, else the one its runtime is bound to (a local runner bound to none: any runner of
-- the space). A runner takes a job with a lease that it renews while it works; a job whose
-- lease ran out (its runner stopped) is taken again by the next claim.

-- The rows of one device (one per space it serves) share `device_key`: the id of its first row.
alter table runners add column device_key uuid;
update runners set device_key = id where device_key is null;
create index on runners (device_key);
create index on runners (account_id);

alter table runner_jobs add column runner_id uuid references runners(id) on delete set null,
                        add column lease_until timestamptz;
create index runner_jobs_open on runner_jobs (created_at) where status in ('pending', 'running');

create function app.runner_born() returns trigger language plpgsql as $$
begin
  new.device_key := coalesce(new.device_key, new.id);
  return new;
end $$;
create trigger runner_born before insert on runners for each row execute function app.runner_born();

-- Whose device a runner is stays as it was made: the claims below trust it.
create function app.runner_protect() returns trigger language plpgsql as $$
begin
  if not app.is_service() then
    new.id := old.id; new.family_id := old.family_id; new.account_id := old.account_id;
    new.device_key := old.device_key; new.created_at := old.created_at;
  end if;
  return new;
end $$;
create trigger runner_protect before update on runners for each row execute function app.runner_protect();

-- Where a job is worked: its runtime (the message's, else the thread's, else the agent's) and
-- its runner (the message's, else the thread's, else the runtime's), each only when it belongs
-- to the agent's space. No row: nothing on a device runs it (no runtime, the hosted model,
-- an inactive runtime).
create function app.job_route(p_message uuid, p_agent uuid)
returns table (runtime_id uuid, kind text, runner_id uuid, family_id uuid)
language sql stable security definer set search_path = public, pg_temp as $$
  select rt.id, rt.kind,
         coalesce((select r.id from runners r where r.id = m.runner_id and r.family_id = a.family_id),
                  (select r.id from runners r where r.id = c.runner_id and r.family_id = a.family_id),
                  (select r.id from runners r where r.id = rt.runner_id and r.family_id = a.family_id)),
         a.family_id
  from messages m
  join conversations c on c.id = m.conversation_id
  join agents a on a.id = p_agent
  join runtimes rt on rt.id = coalesce(
      (select x.id from runtimes x where x.id = m.runtime_id and x.family_id = a.family_id),
      (select x.id from runtimes x where x.id = c.runtime_id and x.family_id = a.family_id),
      (select x.id from runtimes x where x.id = a.runtime_id and x.family_id = a.family_id))
  where m.id = p_message and rt.active and rt.kind in ('local_runner', 'openai', 'anthropic')
$$;

-- The caller's runner row of one device that is to work a job, if any: the routed runner, or,
-- for a local runner bound to no device, the device's row in the job's space; its person must
-- still belong to the space.
create function app.job_taker(p_message uuid, p_agent uuid, p_device uuid) returns uuid
language sql stable security definer set search_path = public, pg_temp as $$
  select r.id from app.job_route(p_message, p_agent) jr
  join runners r on r.family_id = jr.family_id and r.account_id = auth.uid()
                and (p_device is null or r.device_key = p_device)
  where (r.id = jr.runner_id or (jr.runner_id is null and jr.kind = 'local_runner'))
    and app.is_family_person(r.family_id, r.account_id)
  order by r.id = jr.runner_id desc, r.created_at
  limit 1
$$;

-- A runner's person sees the jobs its runners are to work (realtime tells the runner by this).
create function app.runs_job(p_message uuid, p_agent uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (select 1 from runners where account_id = auth.uid())
     and app.job_taker(p_message, p_agent, null) is not null
$$;
create policy jobs_read_runner on runner_jobs for select using (app.runs_job(message_id, agent_id));

-- The device of one of the caller's runners, or an error a runner can act on.
create function app.my_device(p_runner_id uuid) returns uuid
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare dev uuid;
begin
  if auth.uid() is null then raise exception 'sign in first' using errcode = '42501'; end if;
  select device_key into dev from runners where id = p_runner_id and account_id = auth.uid();
  if dev is null then raise exception 'this runner is not registered: register it again' using errcode = '22023'; end if;
  return dev;
end $$;

-- Registers this device as a runner of the caller: renews the device of `p_runner_id` when it
-- is the caller's, and with a space makes sure the device has a row there (reusing the
-- caller's row of that name when the device is new to the back end). Answers the id the
-- device keeps: the one it had when still valid, else its row in the space.
create function public.register_runner(p_name text, p_family_id uuid default null, p_runner_id uuid default null,
                                       p_capabilities jsonb default null) returns uuid
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  uid uuid := auth.uid();
  label text := nullif(trim(p_name), '');
  kept uuid;
  dev uuid;
  here uuid;
begin
  if uid is null then raise exception 'sign in first' using errcode = '42501'; end if;
  if label is null then raise exception 'a runner needs a name' using errcode = '22023'; end if;
  if p_capabilities is not null and jsonb_typeof(p_capabilities) <> 'object' then
    raise exception 'capabilities are a JSON object' using errcode = '22023';
  end if;
  select id, device_key into kept, dev from runners where id = p_runner_id and account_id = uid;
  if p_family_id is not null then
    if not app.is_family_person(p_family_id, uid) then
      raise exception 'you are not a member of this space' using errcode = '42501';
    end if;
    select id into here from runners
    where family_id = p_family_id and account_id = uid and (device_key = dev or (dev is null and name = label))
    order by created_at limit 1;
    if here is null then
      insert into runners (family_id, account_id, name, capabilities, device_key)
      values (p_family_id, uid, label, coalesce(p_capabilities, '{}'), dev) returning id into here;
    end if;
    dev := coalesce(dev, (select device_key from runners where id = here));
  elsif dev is null then
    raise exception 'this runner serves no space yet: start it from the Devices settings of a space'
      using errcode = '22023';
  end if;
  update runners set name = label, capabilities = coalesce(p_capabilities, capabilities), last_seen_at = now()
  where device_key = dev and account_id = uid;
  return coalesce(kept, here);
end $$;

-- The running runner's heartbeat: its rows are seen now; answers them (one per space).
create function public.runner_seen(p_runner_id uuid)
returns table (id uuid, family_id uuid, name text)
language plpgsql security definer set search_path = public, pg_temp as $$
declare dev uuid := app.my_device(p_runner_id);
begin
  return query
    update runners r set last_seen_at = now() where r.device_key = dev and r.account_id = auth.uid()
    returning r.id, r.family_id, r.name;
end $$;

-- Takes the open jobs this device is to work, oldest first, each once: pending ones, and
-- running ones whose lease ran out. Rows other claims hold are skipped, so two runners never
-- take the same job.
create function public.claim_runner_jobs(p_runner_id uuid, p_lease_seconds integer default 60, p_limit integer default 4)
returns table (id uuid, message_id uuid, conversation_id uuid, agent_id uuid, runner_id uuid)
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  dev uuid := app.my_device(p_runner_id);
  lease interval := make_interval(secs => least(greatest(coalesce(p_lease_seconds, 60), 2), 600));
begin
  return query
    with mine as (
      select o.id, app.job_taker(o.message_id, o.agent_id, dev) as taker
      from runner_jobs o
      where (o.status = 'pending' or (o.status = 'running' and o.lease_until < now()))
        and o.agent_id is not null and app.job_taker(o.message_id, o.agent_id, dev) is not null
      order by o.created_at
      limit least(greatest(coalesce(p_limit, 4), 1), 20)
      for update of o skip locked
    )
    update runner_jobs j
    set status = 'running', runner_id = mine.taker, started_at = now(), lease_until = now() + lease,
        activity = null, error = null, finished_at = null
    from mine where j.id = mine.id
    returning j.id, j.message_id, j.conversation_id, j.agent_id, j.runner_id;
end $$;

-- A job this device holds, locked; an error when it holds it no more.
create function app.held_job(p_job_id uuid, p_runner_id uuid) returns runner_jobs
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  dev uuid := app.my_device(p_runner_id);
  job runner_jobs;
begin
  select * into job from runner_jobs where runner_jobs.id = p_job_id for update;
  if job.id is null or job.status <> 'running'
     or not exists (select 1 from runners r where r.id = job.runner_id and r.device_key = dev and r.account_id = auth.uid()) then
    raise exception 'this job is no longer this runner''s' using errcode = '22023';
  end if;
  return job;
end $$;

-- While it works: the lease renewed, and what the agent is doing now when given.
create function public.runner_job_working(p_job_id uuid, p_runner_id uuid, p_activity text default null,
                                          p_lease_seconds integer default 60) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare job runner_jobs := app.held_job(p_job_id, p_runner_id);
begin
  update runner_jobs
  set lease_until = now() + make_interval(secs => least(greatest(coalesce(p_lease_seconds, 60), 2), 600)),
      activity = coalesce(left(nullif(trim(p_activity), ''), 200), activity)
  where runner_jobs.id = job.id;
end $$;

-- What the agent knows for a job it works: who it is, its memories, the space's rules for it,
-- and the thread's recent messages up to the job's, oldest first. Reply drafts (the owner's)
-- are left out.
create function public.runner_job_context(p_job_id uuid, p_runner_id uuid) returns jsonb
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  job runner_jobs := app.held_job(p_job_id, p_runner_id);
  msg messages;
  route record;
  rules jsonb := '[]';
  result jsonb;
begin
  select * into msg from messages where messages.id = job.message_id;
  select * into route from app.job_route(job.message_id, job.agent_id);
  begin
    select coalesce(jsonb_agg(r.content order by r.importance desc, r.created_at), '[]') into rules
    from space_rules r
    where r.family_id = route.family_id and r.active
      and (r.agent_id is null or r.agent_id = job.agent_id)
      and (r.account_id is null or (msg.sender_kind = 'human' and r.account_id = msg.sender_id))
      and (r.conversation_id is null or r.conversation_id = job.conversation_id);
  exception when undefined_table then
    rules := '[]'; -- a back end without the space's rules
  end;
  select jsonb_build_object(
    'job_id', job.id,
    'message_id', job.message_id,
    'conversation_id', job.conversation_id,
    'agent', (select jsonb_build_object('id', a.id, 'first_name', a.first_name, 'last_name', a.last_name,
                                        'handle', a.handle, 'role', a.role, 'doctrine', a.doctrine, 'keywords', a.keywords)
              from agents a where a.id = job.agent_id),
    'space', (select jsonb_build_object('name', f.name, 'locale', f.locale) from families f where f.id = route.family_id),
    'thread', (select jsonb_build_object('kind', c.kind, 'title', c.title, 'purpose', c.purpose)
               from conversations c where c.id = job.conversation_id),
    'runtime', (select jsonb_build_object('id', rt.id, 'name', rt.name, 'kind', rt.kind, 'config', rt.config)
                from runtimes rt where rt.id = route.runtime_id),
    'memories', (select coalesce(jsonb_agg(x.content order by x.importance desc, x.created_at), '[]')
                 from (select content, importance, created_at from agent_memories
                       where agent_memories.agent_id = job.agent_id and active
                       order by importance desc, created_at limit 50) x),
    'rules', rules,
    'messages', (select coalesce(jsonb_agg(jsonb_build_object(
                    'id', t.id, 'sender_kind', t.sender_kind, 'sender_id', t.sender_id, 'name', t.name,
                    'kind', t.kind, 'text', t.text, 'created_at', t.created_at) order by t.created_at, t.id), '[]')
                 from (select m.id, m.sender_kind, m.sender_id, m.kind, m.created_at,
                              coalesce(nullif(m.body, ''), m.transcript, m.card ->> 'title', '') as text,
                              case when m.sender_kind = 'agent' then m.sender_name
                                   when m.sender_kind = 'human' then
                                     (select nullif(trim(concat_ws(' ', ac.first_name, ac.last_name)), '')
                                      from accounts ac where ac.id = m.sender_id)
                              end as name
                       from messages m
                       where m.conversation_id = job.conversation_id and m.archived_at is null
                         and (m.created_at, m.id) <= (msg.created_at, msg.id)
                         and coalesce(m.card ->> 'kind', '') <> 'reply_draft'
                       order by m.created_at desc, m.id desc limit 30) t)
  ) into result;
  return result;
end $$;

-- The agent's reply posted in the job's thread and the job done, in one step.
create function public.finish_runner_job(p_job_id uuid, p_runner_id uuid, p_body text) returns uuid
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  job runner_jobs := app.held_job(p_job_id, p_runner_id);
  route record;
  reply uuid;
begin
  if nullif(trim(p_body), '') is null then raise exception 'a reply needs a text' using errcode = '22023'; end if;
  select * into route from app.job_route(job.message_id, job.agent_id);
  insert into messages (conversation_id, sender_kind, sender_id, kind, body, reply_to, runner_id, runtime_id)
  values (job.conversation_id, 'agent', job.agent_id, 'text', p_body, job.message_id, job.runner_id, route.runtime_id)
  returning messages.id into reply;
  update runner_jobs set status = 'done', reply_message_id = reply, activity = null, lease_until = null, finished_at = now()
  where runner_jobs.id = job.id;
  return reply;
end $$;

-- The job closed as an error with a text a person can act on.
create function public.fail_runner_job(p_job_id uuid, p_runner_id uuid, p_error text) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare job runner_jobs := app.held_job(p_job_id, p_runner_id);
begin
  update runner_jobs
  set status = 'error', error = coalesce(left(nullif(trim(p_error), ''), 2000), 'the runner could not answer'),
      activity = null, lease_until = null, finished_at = now()
  where runner_jobs.id = job.id;
end $$;

grant execute on function app.runner_born(), app.runner_protect() to authenticated, service_role;
revoke execute on function app.job_route(uuid, uuid), app.job_taker(uuid, uuid, uuid), app.my_device(uuid),
  app.held_job(uuid, uuid) from public, anon;
grant execute on function app.runs_job(uuid, uuid), app.job_route(uuid, uuid), app.job_taker(uuid, uuid, uuid),
  app.my_device(uuid), app.held_job(uuid, uuid) to authenticated, service_role;
grant execute on function public.register_runner(text, uuid, uuid, jsonb), public.runner_seen(uuid),
  public.claim_runner_jobs(uuid, integer, integer), public.runner_job_working(uuid, uuid, text, integer),
  public.runner_job_context(uuid, uuid), public.finish_runner_job(uuid, uuid, text),
  public.fail_runner_job(uuid, uuid, text) to authenticated;
