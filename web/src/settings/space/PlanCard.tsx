import { SettingsCard } from '../../kit';
import { fill, splitAt, type Texts } from '../../texts';
import { nextPlan, PLAN_CONTACT, planName, usageText, type Plan, type PlanUse } from '../plans';

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex-1 rounded-lg border border-line bg-bg px-3 py-2.5">
      <div className="text-xs text-ink-faint">{label}</div>
      <div className="mt-0.5 text-lg font-semibold tabular-nums text-ink">{value}</div>
    </div>
  );
}

/** The space's plan: its people and agents against their limits, and where to ask for more. */
export function PlanCard({ texts, code, plans, use }: { texts: Texts; code: string; plans: readonly Plan[]; use: PlanUse }) {
  const plan = plans.find((p) => p.code === code);
  if (!plan) return null;
  const next = nextPlan(plans, code);
  const [before, after] = next ? splitAt(fill(texts.planNext, { plan: planName(next.code, plans, texts) }), 'contact') : ['', ''];
  return (
    <SettingsCard title={`${texts.planTitle} · ${planName(code, plans, texts)}`}>
      <div className="flex gap-3">
        <Figure label={texts.tabPeople} value={usageText(use.people, plan.people_limit, texts)} />
        <Figure label={texts.tabAgents} value={usageText(use.agents, plan.agents_limit, texts)} />
      </div>
      {next ? (
        <p className="mt-3 text-sm text-ink-soft">
          {before}
          <a className="font-medium text-brand hover:underline" href={`mailto:${PLAN_CONTACT}`}>
            {PLAN_CONTACT}
          </a>
          {after}
        </p>
      ) : null}
    </SettingsCard>
  );
}
