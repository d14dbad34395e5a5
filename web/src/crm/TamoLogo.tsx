// The CRM's mark, drawn here so that nothing is fetched for it.
export function TamoLogo({ className = 'size-4' }: { className?: string }) {
  return (
    <svg viewBox="0 0 16 16" className={className} aria-hidden>
      <rect width="16" height="16" rx="4" fill="#0f766e" />
      <path d="M4 5h8M8 5v7" stroke="#fff" strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}
