// The plans on offer and what the space uses of its own, read while the plan card shows.
import { useEffect, useState } from 'react';
import type { BackendClient } from '../backend/client';
import { planUseOf, type Plan, type PlanUse } from './plans';

export interface PlanState {
  plans: Plan[];
  use: PlanUse | null;
}

/** `counts` changes whenever invitations, people or active agents change: the use is asked again. */
export function usePlanState(client: BackendClient, spaceId: string | null, enabled: boolean, counts: string): PlanState {
  const [plans, setPlans] = useState<Plan[]>([]);
  const [use, setUse] = useState<PlanUse | null>(null);

  useEffect(() => {
    if (!enabled) return undefined;
    let live = true;
    void client
      .from('plans')
      .select('*')
      .order('position')
      .then(({ data, error }) => {
        if (live && !error) setPlans((data ?? []) as Plan[]);
      });
    return () => {
      live = false;
    };
  }, [client, enabled]);

  useEffect(() => {
    if (!enabled || !spaceId) return undefined;
    let live = true;
    void client.rpc('space_plan_use', { p_family_id: spaceId }).then(({ data, error }) => {
      if (live && !error) setUse(planUseOf(data));
    });
    return () => {
      live = false;
    };
  }, [client, spaceId, enabled, counts]);

  return { plans, use };
}
