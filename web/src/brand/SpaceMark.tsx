/** The product's mark: two mirrored leaves on a rounded teal square. */
export function SpaceMark({ size = 24, className }: { size?: number; className?: string }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden className={className}>
      <rect width="24" height="24" rx="5.5" fill="#179A86" />
      <g transform="translate(12 12) scale(0.78) translate(-12 -12)" fill="none" stroke="#fff" strokeWidth="2.2" strokeLinecap="round" strokeLinejoin="round">
        <path d="M12 20C12 13 8 8 3.5 6.5C3 12 6 18 12 20Z" />
        <path d="M12 20C12 13 16 8 20.5 6.5C21 12 18 18 12 20Z" />
      </g>
    </svg>
  );
}
