-- How work done for an agent comes back: the agent's reply (text or card) posted in the job's
-- thread and the job closed in one step, or the job closed with an error. People can never post
-- as an agent; only the service key may call these (the test agent and back-end workers).
create function public.finish_agent_job(p_job_id uuid, p_body text default null, p_card jsonb default null)
returns uuid
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  job runner_jobs;
  reply uuid;
begin
  select * into job from runner_jobs where id = p_job_id for update;
  if job.id is null then raise exception 'no such job' using errcode = '22023'; end if;
  if job.status not in ('pending', 'running') then raise exception 'the job is already %', job.status using errcode = '22023'; end if;
  if p_body is null and p_card is null then raise exception 'a reply needs a body or a card' using errcode = '22023'; end if;
  insert into messages (conversation_id, sender_kind, sender_id, kind, body, card, reply_to)
  values (job.conversation_id, 'agent', job.agent_id, case when p_card is null then 'text' else 'card' end,
          p_body, p_card, job.message_id)
  returning id into reply;
  update runner_jobs set status = 'done', reply_message_id = reply, activity = null, finished_at = now()
  where id = p_job_id;
  return reply;
end $$;

create function public.fail_agent_job(p_job_id uuid, p_error text) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  update runner_jobs set status = 'error', error = coalesce(p_error, 'error'), activity = null, finished_at = now()
  where id = p_job_id and status in ('pending', 'running');
  if not found then raise exception 'no open job %', p_job_id using errcode = '22023'; end if;
end $$;

revoke execute on function public.finish_agent_job(uuid, text, jsonb), public.fail_agent_job(uuid, text)
  from public, anon, authenticated;
grant execute on function public.finish_agent_job(uuid, text, jsonb), public.fail_agent_job(uuid, text) to service_role;
