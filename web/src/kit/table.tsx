import type { ComponentProps, ReactNode } from 'react';
import { ArrowDown, ArrowUp, ArrowUpDown } from 'lucide-react';
import { cn } from './cn';
import type { SortState } from './sort';

export function Table({ className, ...props }: ComponentProps<'table'>) {
  return (
    <div className="relative w-full overflow-auto">
      <table className={cn('w-full caption-bottom border-collapse text-sm', className)} {...props} />
    </div>
  );
}

export const TableHeader = ({ className, ...props }: ComponentProps<'thead'>) => (
  <thead className={cn('[&_tr]:border-b [&_tr]:border-line', className)} {...props} />
);
export const TableBody = ({ className, ...props }: ComponentProps<'tbody'>) => (
  <tbody className={cn('[&_tr:last-child]:border-0', className)} {...props} />
);
export const TableFooter = ({ className, ...props }: ComponentProps<'tfoot'>) => (
  <tfoot className={cn('border-t border-line bg-track font-medium', className)} {...props} />
);
export const TableRow = ({ className, ...props }: ComponentProps<'tr'>) => (
  <tr className={cn('border-b border-line transition-colors hover:bg-track/60', className)} {...props} />
);
export const TableHead = ({ className, ...props }: ComponentProps<'th'>) => (
  <th className={cn('h-9 px-2 text-left align-middle font-medium text-ink-soft', className)} {...props} />
);
export const TableCell = ({ className, ...props }: ComponentProps<'td'>) => (
  <td className={cn('p-2 align-middle', className)} {...props} />
);
export const TableCaption = ({ className, ...props }: ComponentProps<'caption'>) => (
  <caption className={cn('mt-3 text-sm text-ink-faint', className)} {...props} />
);

const ARIA_SORT = { asc: 'ascending', desc: 'descending' } as const;

interface SortableHeadProps extends Omit<ComponentProps<'th'>, 'children'> {
  column: string;
  sort: SortState | null;
  onSort: (column: string) => void;
  /** The button's title and accessible label. */
  label: string;
  children: ReactNode;
}

export function SortableHead({ column, sort, onSort, label, children, className, ...props }: SortableHeadProps) {
  const direction = sort?.key === column ? sort.direction : null;
  const Arrow = direction === 'asc' ? ArrowUp : direction === 'desc' ? ArrowDown : ArrowUpDown;
  return (
    <TableHead aria-sort={direction ? ARIA_SORT[direction] : 'none'} className={className} {...props}>
      <button
        type="button"
        title={label}
        aria-label={label}
        onClick={() => onSort(column)}
        className="inline-flex items-center gap-1 rounded hover:text-ink"
      >
        {children}
        <Arrow aria-hidden className={cn('size-3.5', !direction && 'opacity-40')} />
      </button>
    </TableHead>
  );
}
