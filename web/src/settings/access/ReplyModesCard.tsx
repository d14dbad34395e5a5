import { useState } from 'react';
import { AgentAvatar, displayName, PersonAvatar } from '../../faces';
import { FormNotice, SettingsCard, cn } from '../../kit';
import { failureText } from '../../backend/errors';
import { fill, type Texts } from '../../texts';
import { ReplyModes as Modes } from '../../wording';
import type { PaneProps } from '../SettingsSpace';
import { replyModeGrid } from './accessRules';
import type { ReplyModes } from './accessData';
import { ReplyModeLooks, replyModeName } from './replyModeTexts';

export function ReplyModesCard({ texts, space, modes }: { texts: Texts; space: PaneProps['space']; modes: ReplyModes }) {
  const [error, setError] = useState<string | null>(null);
  if (!modes.supported) return null;
  const grid = replyModeGrid(modes.rows, space.people, space.agents);
  const hint = (mode: (typeof Modes)[number]) => texts[ReplyModeLooks[mode].hint] as string;

  return (
    <SettingsCard title={texts.replyModesTitle} subtitle={texts.replyModesHint}>
      {!modes.loaded ? (
        <p className="text-sm text-ink-faint">…</p>
      ) : grid.people.length === 0 || grid.agents.length === 0 ? (
        <p className="text-sm text-ink-faint">{texts.replyModesNobody}</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full border-collapse text-sm" data-testid="reply-modes">
            <thead>
              <tr>
                <th className="w-48" />
                {grid.agents.map((agent) => (
                  <th key={agent.id} scope="col" className="px-2 pb-2 font-medium text-ink-soft">
                    <span className="flex flex-col items-center gap-1">
                      <AgentAvatar agent={agent} size={24} />
                      <span className="max-w-24 truncate text-xs">{agent.first_name}</span>
                    </span>
                  </th>
                ))}
              </tr>
            </thead>
            <tbody className="divide-y divide-line">
              {grid.people.map((person) => {
                const name = displayName(person, texts.someone);
                return (
                  <tr key={person.account_id}>
                    <th scope="row" className="py-2 pr-3 text-left font-normal">
                      <span className="flex min-w-0 items-center gap-2">
                        <PersonAvatar person={person} name={name} size={24} />
                        <span className="truncate text-ink">{name}</span>
                      </span>
                    </th>
                    {grid.agents.map((agent) => {
                      const current = grid.cell(person.account_id, agent.id);
                      if (!current) {
                        return (
                          <td key={agent.id} className="px-2 py-2 text-center text-ink-faint" title={texts.replyModeHidden}>
                            —
                          </td>
                        );
                      }
                      return (
                        <td key={agent.id} className="px-2 py-2">
                          <div role="group" aria-label={fill(texts.replyModeCell, { agent: agent.first_name, person: name })} className="mx-auto flex w-fit rounded-lg border border-line bg-track p-0.5">
                            {Modes.map((mode) => {
                              const Icon = ReplyModeLooks[mode].icon;
                              const on = mode === current;
                              return (
                                <button
                                  key={mode}
                                  type="button"
                                  aria-label={replyModeName(mode, texts)}
                                  aria-pressed={on}
                                  title={`${replyModeName(mode, texts)} — ${hint(mode)}`}
                                  onClick={() => {
                                    if (on) return;
                                    setError(null);
                                    modes.setMode(person.account_id, agent.id, mode).catch((failure: unknown) => setError(failureText(failure)));
                                  }}
                                  className={cn(
                                    'inline-flex size-7 items-center justify-center rounded-md text-ink-faint hover:text-ink focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-brand',
                                    on && 'bg-paper text-brand shadow-sm',
                                  )}
                                >
                                  <Icon aria-hidden className="size-4" />
                                </button>
                              );
                            })}
                          </div>
                        </td>
                      );
                    })}
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      <FormNotice className="mt-2" error={error} />
      <ul className="mt-3 flex flex-wrap gap-x-5 gap-y-1 text-xs text-ink-faint">
        {Modes.map((mode) => {
          const Icon = ReplyModeLooks[mode].icon;
          return (
            <li key={mode} className="flex items-center gap-1.5">
              <Icon aria-hidden className="size-3.5" />
              <span className="font-medium text-ink-soft">{replyModeName(mode, texts)}</span> · {hint(mode)}
            </li>
          );
        })}
      </ul>
    </SettingsCard>
  );
}
