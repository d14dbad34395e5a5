// The Devices tab: this computer's runner, then the account's other devices and the space's
// runners no device names, each with whether it is online.
import { useCallback, useState } from 'react';
import { Laptop, Monitor, Smartphone } from 'lucide-react';
import { SettingsCard } from '../../kit';
import { installId } from '../../space';
import type { PaneProps } from '../SettingsSpace';
import { DeviceRunnerPanel } from './DeviceRunnerPanel';
import { deviceList, seenText, type DeviceIcon } from './deviceRules';
import { pageLocale } from '../../locale/formatLocale';

const icons: Record<DeviceIcon, typeof Laptop> = { phone: Smartphone, laptop: Laptop, monitor: Monitor };

const formatSeen = (time: Date) => time.toLocaleString(pageLocale(), { dateStyle: 'medium', timeStyle: 'short' });

export function DevicesTab({ client, texts, space, data, onChange }: PaneProps) {
  const runners = data.lists?.runners ?? [];
  const [identified, setIdentified] = useState<string | null>(null);
  const onIdentified = useCallback((id: string | null) => setIdentified(id), []);
  const family = space.family;
  const rows = space.me
    ? deviceList({ devices: data.lists?.devices ?? [], runners, me: space.me, thisInstall: installId(), identified, now: Date.now(), runsAgents: texts.runsAgents })
    : [];

  return (
    <div className="flex flex-col gap-3">
      {family ? (
        <DeviceRunnerPanel
          client={client}
          texts={texts}
          space={{ id: family.id, name: family.name }}
          runners={runners}
          onChange={async () => {
            await Promise.all([data.reload(), onChange()]);
          }}
          onIdentified={onIdentified}
        />
      ) : null}
      {rows.length ? (
        <SettingsCard>
          <ul className="flex flex-col divide-y divide-line" data-testid="device-list">
            {rows.map((row) => {
              const Icon = icons[row.icon];
              return (
                <li key={row.key} className="flex items-center gap-3 py-2.5 first:pt-0 last:pb-0">
                  <span aria-hidden className={`size-2.5 shrink-0 rounded-full ${row.online ? 'bg-ok' : 'bg-line'}`} />
                  <Icon aria-hidden className="size-5 shrink-0 text-ink-soft" />
                  <div className="min-w-0 flex-1">
                    <p className="truncate text-sm font-medium text-ink">{row.name}</p>
                    <p className="truncate text-xs text-ink-faint">{row.detail}</p>
                  </div>
                  <span className="shrink-0 text-xs text-ink-soft">{seenText(row, texts, formatSeen)}</span>
                </li>
              );
            })}
          </ul>
        </SettingsCard>
      ) : null}
    </div>
  );
}
