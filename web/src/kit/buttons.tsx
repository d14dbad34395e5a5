import type { ComponentProps } from 'react';
import { MessageSquare } from 'lucide-react';
import { cn } from './cn';

// The focus ring is the palette's, day and night, rather than each engine's own outline.
const base =
  'inline-flex items-center justify-center gap-1.5 rounded-lg px-3.5 py-2 text-sm font-medium transition-colors outline-none focus-visible:ring-2 focus-visible:ring-brand focus-visible:ring-offset-1 focus-visible:ring-offset-paper disabled:cursor-not-allowed disabled:opacity-50';

/** The filled button; submits its form unless told otherwise. */
export function PrimaryButton({ className, type = 'submit', ...props }: ComponentProps<'button'>) {
  return <button type={type} className={cn(base, 'bg-brand-solid text-brand-on hover:bg-brand', className)} {...props} />;
}

export function QuietButton({ className, type = 'button', ...props }: ComponentProps<'button'>) {
  return <button type={type} className={cn(base, 'border border-line bg-paper text-ink hover:bg-track', className)} {...props} />;
}

export function DangerButton({ className, type = 'button', ...props }: ComponentProps<'button'>) {
  return <button type={type} className={cn(base, 'bg-danger text-brand-on hover:opacity-90', className)} {...props} />;
}

/** A message icon whose title is also its accessible label. */
export function OpenThreadButton({ title, className, ...props }: Omit<ComponentProps<'button'>, 'title' | 'children'> & { title: string }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      className={cn('inline-flex size-8 items-center justify-center rounded-md text-ink-soft hover:bg-track hover:text-ink', className)}
      {...props}
    >
      <MessageSquare aria-hidden className="size-4" />
    </button>
  );
}
