import { cn } from '../kit/cn';

const mark = 'inline-flex items-center rounded-[4px] bg-brand-solid px-1 text-[9px] font-bold uppercase leading-[14px] tracking-wide text-brand-on';

/** "AI", inline after a name or in a face's lower right corner. */
export function AIBadge({ label, title, corner = false, className }: { label: string; title: string; corner?: boolean; className?: string }) {
  return (
    <span
      role="img"
      aria-label={title}
      title={title}
      className={cn(mark, corner && 'absolute -bottom-1 -right-1 ring-2 ring-paper', className)}
    >
      {label}
    </span>
  );
}

/** A model's name in the same kind of mark, cut with an ellipsis. */
export function ModelBadge({ name, className }: { name: string; className?: string }) {
  return <span className={cn(mark, 'block max-w-48 truncate normal-case', className)} title={name}>{name}</span>;
}
