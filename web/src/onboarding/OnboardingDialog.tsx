// The questionnaire a new account answers once: one question a step, each skippable.
import { useId, useState } from 'react';
import { backend } from '../backend/client';
import { failureText } from '../backend/errors';
import type { OnboardingProps } from '../app/screenProps';
import { ChoiceCards } from '../kit/ChoiceCards';
import { PrimaryButton, QuietButton } from '../kit/buttons';
import { cn } from '../kit/cn';
import { Field, FormNotice, inputClass } from '../kit/form';
import { Modal } from '../kit/Modal';
import { fill } from '../texts';
import { NOTE_MAX, TOOL_MAX, isAnswer, isInvited, onboardingAnswers, onboardingQuestions, onboardingSteps, type Answers, type QuestionKey } from './questions';

type ChoiceTexts = Record<string, { label: string; hint: string }>;

export function OnboardingDialog({ space, texts, onClose }: OnboardingProps) {
  const t = texts.onboarding;
  const [answers, setAnswers] = useState<Answers>({});
  const [note, setNote] = useState('');
  const [tool, setTool] = useState('');
  const [at, setAt] = useState(0);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const titleId = useId();
  const introId = useId();
  const toolId = useId();
  const noteId = useId();

  const steps = onboardingSteps(isInvited(space.families, space.me), answers.kind);
  const step = Math.min(at, steps.length - 1);
  const key: QuestionKey = steps[step];
  const last = step === steps.length - 1;
  const answered = isAnswer(key, answers[key]) || (key === 'tool_satisfaction' && !!tool.trim()) || (last && !!note.trim());
  const question = onboardingQuestions.find((q) => q.key === key)!;
  const choiceTexts = t.choices[key] as ChoiceTexts;

  const close = async () => {
    if (!space.me || busy) return;
    setBusy(true);
    setError('');
    const row = { id: space.me, ...onboardingAnswers(answers, note, tool), questions_closed_at: new Date().toISOString() };
    const { error: refused } = await backend().from('accounts').upsert(row);
    setBusy(false);
    if (refused) return setError(failureText(refused) || refused.message);
    onClose();
  };
  const forward = () => (last ? void close() : setAt(step + 1));

  return (
    <Modal labelledBy={titleId} describedBy={introId} name="onboarding" onSubmit={forward} className="max-w-xl" anchor="top">
      <div className="space-y-1 border-b border-line px-6 pb-4 pt-5">
        <h2 id={titleId} className="text-lg font-semibold text-ink">{t.title}</h2>
        <p id={introId} className="text-sm text-ink-soft">{t.intro}</p>
      </div>
      <div className="min-h-0 flex-1 space-y-4 overflow-y-auto px-6 py-5">
        <div className="space-y-2">
          <p className="text-xs font-medium text-ink-faint" aria-live="polite">
            {fill(t.progress, { n: step + 1, total: steps.length })}
          </p>
          <div className="flex gap-1.5" aria-hidden>
            {steps.map((s, i) => (
              <span key={s} className={cn('h-1 flex-1 rounded-full', i <= step ? 'bg-brand' : 'bg-track')} />
            ))}
          </div>
        </div>
        <fieldset className="space-y-3">
          <legend className="mb-3 text-base font-medium text-ink">{t.asks[key]}</legend>
          <ChoiceCards
            key={key}
            label={t.asks[key]}
            columns="grid-cols-1"
            value={answers[key] ?? null}
            onChange={(value) => setAnswers((a) => ({ ...a, [key]: value }))}
            choices={question.values.map((value) => ({ value, label: choiceTexts[value].label, hint: choiceTexts[value].hint || undefined }))}
          />
        </fieldset>
        {key === 'tool_satisfaction' ? (
          <Field label={t.tool} htmlFor={toolId}>
            <input id={toolId} value={tool} maxLength={TOOL_MAX} onChange={(e) => setTool(e.target.value)} className={inputClass} />
          </Field>
        ) : null}
        {last ? (
          <Field label={t.note} htmlFor={noteId}>
            <textarea id={noteId} rows={3} value={note} maxLength={NOTE_MAX} onChange={(e) => setNote(e.target.value)} className={cn(inputClass, 'resize-y')} />
          </Field>
        ) : null}
        <FormNotice error={error} />
      </div>
      <div className="flex items-center justify-between gap-2 border-t border-line px-6 py-4">
        {step === 0 ? (
          <QuietButton disabled={busy} onClick={() => void close()}>{t.later}</QuietButton>
        ) : (
          <QuietButton disabled={busy} onClick={() => setAt(step - 1)}>{t.back}</QuietButton>
        )}
        <PrimaryButton disabled={busy} data-testid="onboarding-step">
          {answered ? (last ? t.done : t.next) : t.skip}
        </PrimaryButton>
      </div>
    </Modal>
  );
}
