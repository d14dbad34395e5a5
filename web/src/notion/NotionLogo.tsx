// Notion's mark as a plain vector, so that nothing is fetched for it.
export function NotionLogo({ className = 'size-4' }: { className?: string }) {
  return (
    <svg viewBox="0 0 16 16" className={className} aria-hidden>
      <rect x="1" y="1" width="14" height="14" rx="3" fill="var(--paper)" stroke="currentColor" strokeWidth="1.5" className="text-ink" />
      <path d="M5 11.5V4.5l6 7V4.5" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinejoin="round" className="text-ink" />
    </svg>
  );
}
