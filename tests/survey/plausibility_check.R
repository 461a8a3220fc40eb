# The plausibility check of a survey computed with R's own functions, for
# comparison with the program's: reads the children as TSV (months, sex,
# whz, weight, height, cluster; texts as the table holds them) and writes
# one line: n, evaluated, flagged, flagged_p, sex_ratio_p, age_ratio_p,
# dps_weight, dps_height, sd, skewness, kurtosis, missing_whz_p,
# dispersion_index, dispersion_p.
args <- commandArgs(trailingOnly = TRUE)
d <- read.delim(args[1], colClasses = "character", na.strings = character(0))
months <- suppressWarnings(as.numeric(d$months))
whz <- suppressWarnings(as.numeric(d$whz))
inAge <- !is.na(months) & months >= 6 & months < 60
whzMean <- mean(whz[inAge & !is.na(whz)])
c6 <- d[inAge, ]
z <- whz[inAge]
m <- months[inAge]
evaluated <- !is.na(z)
flagged <- evaluated & abs(z - whzMean) > 3
e <- c6[evaluated, ]
boys <- sum(e$sex == "m")
girls <- sum(e$sex == "f")
young <- sum(m[evaluated] < 30)
digit <- function(text) {
  text <- trimws(text)
  ok <- !is.na(suppressWarnings(as.numeric(text))) & text != ""
  after <- ifelse(grepl("[.]", text), sub("^[^.]*[.]", "", text), "")
  first <- substr(after, 1, 1)
  ifelse(ok, ifelse(grepl("^[0-9]$", first), as.integer(first), 0L), NA)
}
dps <- function(digits) {
  digits <- digits[!is.na(digits)]
  counts <- tabulate(digits + 1, 10)
  n <- sum(counts)
  x2 <- sum((counts - n / 10)^2 / (n / 10))
  round(100 * sqrt(x2 / (n * 9)), 2)
}
k <- z[evaluated & !flagged]
dev <- k - mean(k)
n <- length(k)
cases <- tapply(k < -2, c6$cluster[evaluated & !flagged], sum)
cases <- cases[names(cases) != ""]
index <- var(cases) / mean(cases)
out <- c(nrow(c6), sum(evaluated), sum(flagged), sum(flagged) / sum(evaluated),
         prop.test(boys, boys + girls, p = 0.5)$p.value,
         suppressWarnings(prop.test(young, sum(evaluated), p = 0.85 / 1.85)$p.value),
         dps(digit(e$weight)), dps(digit(e$height)), sd(k),
         sqrt(n) * sum(dev^3) / sum(dev^2)^1.5, n * sum(dev^4) / sum(dev^2)^2 - 3,
         1 - sum(evaluated) / nrow(c6), index,
         pchisq(index * (length(cases) - 1), length(cases) - 1, lower.tail = FALSE))
cat(sprintf("%.17g", out), sep = "\t")
cat("\n")
