import { invoke } from '../shell';

/** The page's one way to call a native command: no time limit, no retry. */
export function invokeCommand<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  return invoke<T>(name, args);
}

export interface RunnerStatus {
  paired: boolean;
  running: boolean;
  pid: number | null;
  managed: boolean;
  name: string | null;
  runner_id: string | null;
  keys: string[];
  log_tail: string[] | string | null;
}

export const runnerStatus = () => invokeCommand<RunnerStatus>('runner_status');
export const runnerStart = (space: string | null) => invokeCommand<RunnerStatus>('runner_start', { space });
export const runnerServe = (space: string) => invokeCommand<unknown>('runner_serve', { space });
export const runnerStop = () => invokeCommand<RunnerStatus>('runner_stop');
export const setProviderKey = (name: string, value: string) => invokeCommand<null>('runner_set_key', { name, value });
export const pageHosts = () => invokeCommand<string[]>('page_hosts');
export const setPageHosts = (hosts: string[]) => invokeCommand<string[]>('page_hosts_set', { hosts });
